/*
 * Carries a wake-up to the owning thread through an auto-reset event on Windows and a pipe
 * elsewhere. Wake signals the event or writes one byte; the notifier then has that thread's event
 * loop run Deliver, which emits Woken. If the constructor gets no event or pipe, Wake queues
 * Deliver instead.
 */
#include "ui/ThreadWaker.h"

#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN

ThreadWaker::ThreadWaker(QObject* parent)
    : QObject(parent)
    , event_(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    if (event_ == nullptr)
        return;
    notifier_ = new QWinEventNotifier(event_, this);
    connect(notifier_, &QWinEventNotifier::activated, this, &ThreadWaker::Deliver);
}

ThreadWaker::~ThreadWaker()
{
    // Deleted before the handle closes; left to QObject's child cleanup, it would outlive what it
    // watches.
    delete notifier_;
    if (event_ != nullptr)
        CloseHandle(event_);
}

void ThreadWaker::Wake()
{
    if (event_ != nullptr)
        SetEvent(event_);
    else
        QMetaObject::invokeMethod(this, &ThreadWaker::Deliver, Qt::QueuedConnection);
}

void ThreadWaker::Deliver()
{
    emit Woken();
}

#else

ThreadWaker::ThreadWaker(QObject* parent)
    : QObject(parent)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    // Non-blocking at both ends: a full pipe must not stall Wake, nor an empty one Deliver's read
    // loop.
    for (const int fd : fds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    readFd_ = fds[0];
    writeFd_ = fds[1];
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ThreadWaker::Deliver);
}

ThreadWaker::~ThreadWaker()
{
    delete notifier_;
    if (readFd_ >= 0)
        ::close(readFd_);
    if (writeFd_ >= 0)
        ::close(writeFd_);
}

void ThreadWaker::Wake()
{
    // Without a pipe (no descriptors left) the event queue serves, lock and all.
    if (writeFd_ < 0) {
        QMetaObject::invokeMethod(this, &ThreadWaker::Deliver, Qt::QueuedConnection);
        return;
    }
    // A full pipe already holds a wake-up: nothing is lost when this write fails.
    const char one = 1;
    [[maybe_unused]] const auto written = ::write(writeFd_, &one, 1);
}

void ThreadWaker::Deliver()
{
    if (readFd_ >= 0) {
        char drained[64];
        // Emptied before Woken, so a byte written during the slots triggers another delivery. With
        // 130 bytes waiting, reads take 64, 64 and 2, then one fails: one signal.
        while (::read(readFd_, drained, sizeof drained) > 0) {
        }
    }
    emit Woken();
}

#endif
