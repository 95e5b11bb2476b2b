#pragma once
// Whether a serial line may take another step, judged by how long its driver has gone
// without sending anything rather than by how much it says it holds: the count is in the
// driver's own units. A UART driver counts bytes, but a USB CDC board's driver counts
// whole write buffers (one byte in flight reads as 64 or more), and at 1 ms a step a
// board that keeps up may still have the last step's buffer in flight at the next: a
// byte limit would skip its steps. A line that is stalled (holding at least as much as
// right after the last step went, so nothing went out since) at every step for longer
// than `bound` has stopped taking bytes: steps are skipped until some go out, so a board
// that stops reading finds at most a few stale steps when it reads again, at any interval.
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

    // A line just opened: what an earlier one held says nothing of it.
    void Opened()
    {
        queuedAfterSend_ = 0;
        stalledSince_.reset();
    }

    // `queued`: what the driver holds for the device at `now`, just before a step is sent,
    // in its own units; -1 when it cannot be asked, which is no sign of a backlog (the send
    // that follows tells whether the line still works).
    bool MaySend(int queued, Clock::time_point now)
    {
        // Stalled: holding as much as right after the last step went, or more.
        if (queued <= 0 || queued < queuedAfterSend_) {
            stalledSince_.reset();
            return true;
        }
        if (!stalledSince_)
            stalledSince_ = now;
        return now - *stalledSince_ < bound_;
    }

    // A step went; `queued` is what the driver holds now.
    void Sent(int queued) { queuedAfterSend_ = queued; }

private:
    std::chrono::microseconds bound_;
    int queuedAfterSend_ = 0;
    // When the line was first seen stalled, in an unbroken run of steps that saw it so.
    std::optional<Clock::time_point> stalledSince_;
};
