/*
 * Works out due times by arithmetic from a fixed start.
 */
#include "playback/StepSchedule.h"

#include <algorithm>

StepSchedule::StepSchedule(Time start, std::chrono::nanoseconds interval)
    : start_(start)
    , interval_(std::max(interval, std::chrono::nanoseconds(1)))
{
}

StepSchedule StepSchedule::OneStepAt(Time due)
{
    constexpr std::chrono::nanoseconds kHour = std::chrono::hours(1);
    return StepSchedule(due - kHour, kHour);
}

StepSchedule::Time StepSchedule::NextDueAfter(Time now) const
{
    if (now < Due(1))
        return Due(1);
    // Division drops the part interval: 35 ms after the start with 10 ms steps, 3 + 1 gives step
    // 4, at 40 ms.
    return Due((now - start_) / interval_ + 1);
}
