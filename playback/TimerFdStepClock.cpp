/*
 * Paces steps with a kernel timer whose descriptor is watched by a Qt notifier. Start arms the
 * timer and enables the notifier, Expired reads the count and fires one tick, and Stop disarms
 * both.
 */
#include "playback/TimerFdStepClock.h"

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

namespace {

timespec Plus(timespec t, long nanoseconds)
{
    t.tv_nsec += nanoseconds;
    // Carries whole seconds over: 0.9 s plus 250 ms becomes 1 s and 150,000,000 ns, as tv_nsec
    // must stay below one second.
    t.tv_sec += t.tv_nsec / 1'000'000'000;
    t.tv_nsec %= 1'000'000'000;
    return t;
}

timespec Milliseconds(int ms)
{
    return Plus({}, static_cast<long>(ms) * 1'000'000);
}

} // namespace

TimerFdStepClock::TimerFdStepClock()
    : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (fd_ < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    notifier_->setEnabled(false);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Expired(); });
}

TimerFdStepClock::~TimerFdStepClock()
{
    // The notifier goes before the descriptor is closed, so it never watches a closed one.
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void TimerFdStepClock::Start(int intervalMs)
{
    if (!IsUsable())
        return;
    // A zero expiry would disarm the timer instead of starting it.
    if (intervalMs < 1)
        intervalMs = 1;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    itimerspec schedule{};
    schedule.it_interval = Milliseconds(intervalMs);
    schedule.it_value = Plus(now, static_cast<long>(intervalMs) * 1'000'000);
    ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &schedule, nullptr);
    // Re-arming discards expirations not yet read, so a restart never plays a stale step.
    std::uint64_t stale = 0;
    [[maybe_unused]] const auto ignored = ::read(fd_, &stale, sizeof stale);
    active_ = true;
    notifier_->setEnabled(true);
}

void TimerFdStepClock::Stop()
{
    if (!IsUsable())
        return;
    const itimerspec disarm{};
    ::timerfd_settime(fd_, 0, &disarm, nullptr);
    active_ = false;
    notifier_->setEnabled(false);
}

void TimerFdStepClock::Expired()
{
    std::uint64_t expirations = 0;
    // The descriptor is non-blocking, so a wake-up with nothing to read fails here and plays no
    // step.
    if (::read(fd_, &expirations, sizeof expirations) != sizeof expirations || expirations == 0 || !active_)
        return;
    Fire();
}
