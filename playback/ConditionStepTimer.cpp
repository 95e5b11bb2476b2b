/*
 * One thread sleeps in WaitForStep until next_, which Start or StartAt sets beforehand, and
 * Interrupt can end that sleep early from another thread.
 */
#include "playback/ConditionStepTimer.h"

namespace {

using Clock = std::chrono::steady_clock;

StepSchedule::Time Now()
{
    return Clock::now().time_since_epoch();
}

} // namespace

void ConditionStepTimer::Start(std::chrono::milliseconds interval)
{
    const std::lock_guard lock(mutex_);
    schedule_ = StepSchedule(Now(), interval);
    next_ = schedule_.Due(1);
}

void ConditionStepTimer::StartAt(std::chrono::nanoseconds due)
{
    const std::lock_guard lock(mutex_);
    schedule_ = StepSchedule::OneStepAt(due);
    next_ = due;
}

StepTimer::Wake ConditionStepTimer::WaitForStep()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // Looked at before the due time, so an interrupt wins over a step due at once, and one
        // raised before the wait began still counts. Clearing the flag makes it end one wait only.
        if (interrupted_) {
            interrupted_ = false;
            return Wake::Interrupted;
        }
        if (const auto now = Now(); now >= next_) {
            next_ = schedule_.NextDueAfter(now);
            return Wake::StepDue;
        }
        // May also return early for no reason; the loop then checks both conditions again.
        wake_.wait_until(lock, Clock::time_point(std::chrono::duration_cast<Clock::duration>(next_)));
    }
}

void ConditionStepTimer::Interrupt()
{
    {
        const std::lock_guard lock(mutex_);
        interrupted_ = true;
    }
    wake_.notify_all();
}
