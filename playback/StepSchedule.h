#pragma once
// When steps fall due: step k at start + k x interval on the monotonic clock,
// so a sequence never drifts however long it plays.

#include <chrono>
#include <cstdint>

class StepSchedule {
public:
    // Times are durations since the clock's epoch (steady_clock's, or the system's monotonic clock).
    using Time = std::chrono::nanoseconds;

    StepSchedule() = default;
    StepSchedule(Time start, std::chrono::nanoseconds interval);

    // A single step due at `due`: the next one after it is an hour away, by which time
    // the one who asked has armed the next step anew.
    static StepSchedule OneStepAt(Time due);

    Time Due(std::int64_t step) const { return start_ + step * interval_; }
    // Where a wait that ended at `now` goes on: the first due time after it. A wake-up
    // past several due times plays one step, and the steps it missed are skipped rather
    // than made up in a burst.
    Time NextDueAfter(Time now) const;

private:
    Time start_{};
    std::chrono::nanoseconds interval_{std::chrono::milliseconds(1)};
};
