#include "playback/linux/TimerFdStepTimer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

timespec ToTimespec(std::chrono::nanoseconds t)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(t);
    timespec result{};
    result.tv_sec = static_cast<time_t>(seconds.count());
    result.tv_nsec = static_cast<long>((t - seconds).count());
    return result;
}

std::chrono::nanoseconds MonotonicNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Reads a timerfd's or eventfd's counter; 0 when there was nothing to read.
std::uint64_t TakeCount(int fd)
{
    std::uint64_t count = 0;
    return ::read(fd, &count, sizeof count) == sizeof count ? count : 0;
}

} // namespace

TimerFdStepTimer::TimerFdStepTimer()
    : timer_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
    , wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

void TimerFdStepTimer::Start(std::chrono::milliseconds interval)
{
    itimerspec schedule{};
    schedule.it_interval = ToTimespec(interval);
    schedule.it_value = ToTimespec(MonotonicNow() + interval);
    // Setting the timer also clears the expirations not yet read: a restart never plays a stale step.
    ::timerfd_settime(timer_.Get(), TFD_TIMER_ABSTIME, &schedule, nullptr);
}

void TimerFdStepTimer::StartAt(std::chrono::nanoseconds due)
{
    itimerspec once{};
    // Zero would disarm the timer; a time already past fires at once.
    once.it_value = ToTimespec(std::max(due, std::chrono::nanoseconds(1)));
    ::timerfd_settime(timer_.Get(), TFD_TIMER_ABSTIME, &once, nullptr);
}

StepTimer::Wake TimerFdStepTimer::WaitForStep()
{
    for (;;) {
        pollfd fds[] = {{wake_.Get(), POLLIN, 0}, {timer_.Get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return Wake::Failed;
        }
        // A stop or a new interval goes before a step that fell due at the same moment.
        if ((fds[0].revents & POLLIN) != 0 && TakeCount(wake_.Get()) != 0)
            return Wake::Interrupted;
        if ((fds[1].revents & POLLIN) != 0 && TakeCount(timer_.Get()) != 0)
            return Wake::StepDue;
        if (((fds[0].revents | fds[1].revents) & (POLLERR | POLLNVAL)) != 0)
            return Wake::Failed;
    }
}

void TimerFdStepTimer::Interrupt()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_.Get(), &one, sizeof one);
}
