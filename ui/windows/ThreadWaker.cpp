/*
 * Turns Wake into a Woken signal through a Win32 event that a Qt notifier watches from the event
 * loop.
 */
#include "ui/ThreadWaker.h"

#include "core/SystemHandle.h"

#include <QWinEventNotifier>

#include <qt_windows.h>

struct ThreadWaker::Channel {
    SystemHandle event;
    // Last, so that it goes before the event it watches is closed.
    std::unique_ptr<QWinEventNotifier> notifier;
};

ThreadWaker::ThreadWaker(QObject* parent)
    : QObject(parent)
    , channel_(std::make_unique<Channel>())
{
    // Auto-reset and unsignalled at first: the wait that sees the event also clears it, so Deliver
    // has nothing to reset, and wakes that come before then merge into one.
    channel_->event = SystemHandle(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!channel_->event.IsOpen())
        return;
    channel_->notifier = std::make_unique<QWinEventNotifier>(channel_->event.Get(), this);
    connect(channel_->notifier.get(), &QWinEventNotifier::activated, this, &ThreadWaker::Deliver);
}

ThreadWaker::~ThreadWaker() = default;

void ThreadWaker::Wake()
{
    if (channel_->event.IsOpen())
        SetEvent(channel_->event.Get());
    else
        QMetaObject::invokeMethod(this, &ThreadWaker::Deliver, Qt::QueuedConnection);
}

void ThreadWaker::Deliver()
{
    emit Woken();
}
