#include "ui/ThreadWaker.h"

#include "core/SystemHandle.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

struct ThreadWaker::Channel {
    SystemHandle readEnd;
    SystemHandle writeEnd;
    // Last, so that it goes before the pipe it watches is closed.
    std::unique_ptr<QSocketNotifier> notifier;
};

ThreadWaker::ThreadWaker(QObject* parent)
    : QObject(parent)
    , channel_(std::make_unique<Channel>())
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    for (const int fd : fds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    channel_->readEnd = SystemHandle(fds[0]);
    channel_->writeEnd = SystemHandle(fds[1]);
    channel_->notifier = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read, this);
    connect(channel_->notifier.get(), &QSocketNotifier::activated, this, &ThreadWaker::Deliver);
}

ThreadWaker::~ThreadWaker() = default;

void ThreadWaker::Wake()
{
    // Without a pipe (no descriptors left) the event queue serves, lock and all.
    if (!channel_->writeEnd.IsOpen()) {
        QMetaObject::invokeMethod(this, &ThreadWaker::Deliver, Qt::QueuedConnection);
        return;
    }
    // A full pipe already holds a wake-up: nothing is lost when this write fails.
    const char one = 1;
    [[maybe_unused]] const auto written = ::write(channel_->writeEnd.Get(), &one, 1);
}

void ThreadWaker::Deliver()
{
    if (channel_->readEnd.IsOpen()) {
        char drained[64];
        while (::read(channel_->readEnd.Get(), drained, sizeof drained) > 0) {
        }
    }
    emit Woken();
}
