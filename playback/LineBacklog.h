#pragma once
// Whether a serial line may take another step, judged by how long its driver has been
// holding bytes for the device rather than by how many it says it holds: the count is
// in the driver's own units. A UART driver counts bytes, but a USB CDC board's driver
// counts whole write buffers (one byte in flight reads as 64 or more), so a byte limit
// would skip steps on a board that keeps up. A line that is still holding something at
// every step for longer than `bound` has stopped taking bytes: steps are skipped until it
// drains, so a board that stops reading finds at most a few stale steps when it reads
// again, at any interval.
//
// A pseudo-terminal's driver always says it holds nothing, however much its far end has
// not read, so nothing on this end can guard it.

#include <chrono>
#include <optional>

class LineBacklog {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kDefaultBound{4};

    explicit LineBacklog(std::chrono::microseconds bound = kDefaultBound)
        : bound_(bound)
    {
    }

    // `holding`: whether the driver holds bytes for the device at `now`, just before a step
    // is sent.
    bool MaySend(bool holding, Clock::time_point now)
    {
        if (!holding) {
            holdingSince_.reset();
            return true;
        }
        if (!holdingSince_)
            holdingSince_ = now;
        return now - *holdingSince_ < bound_;
    }

private:
    std::chrono::microseconds bound_;
    // When the line was first seen holding bytes, in an unbroken run of steps that saw it so.
    std::optional<Clock::time_point> holdingSince_;
};
