#pragma once
// Which step plays next and where it lies in the song. Step k of a pass (counting
// from 1) is heard at offset + (k - 1) x interval in the song. A new interval while
// playing keeps the step played last where it was and spaces the steps after it
// anew; the next pass starts again from the offset with the interval as it is then.
// A pass ends where the song does, whatever the pattern's length: the steps wrap
// over the pattern as always, and the next pass starts from step 1.
//
// Owned by the output thread.

#include <cstdint>
#include <limits>

class SongSchedule {
public:
    SongSchedule(double offsetMs, double intervalMs);

    // The step that plays next, counted from 1 in this pass.
    std::int64_t Step() const { return step_; }
    // The pass of the current stream (0 for the stream's first).
    std::int64_t Pass() const { return pass_; }
    // Where the next step lies in the song, in ms.
    double PositionMs() const { return PositionOf(step_); }
    // The pattern's row the next step plays: the steps wrap over the pattern.
    int Row(int stepCount) const { return static_cast<int>((step_ - 1) % stepCount) + 1; }

    // The next step played: on to the one after it, or to step 1 of the next pass
    // where that one would lie past the song's end.
    void Advance();
    // The interval changed while playing: the step played last keeps its place.
    void ChangeInterval(double intervalMs);
    // The song's length, once known (in ms).
    void SongEndsAt(double endMs) { endMs_ = endMs; }
    // The device plays a new stream, which starts at the next step's place: its passes count afresh.
    void NewStream() { pass_ = 0; }

private:
    double PositionOf(std::int64_t step) const { return anchorMs_ + static_cast<double>(step - anchorStep_) * intervalMs_; }

    double offsetMs_;
    double intervalMs_;
    std::int64_t anchorStep_ = 1;
    double anchorMs_;
    std::int64_t step_ = 1;
    std::int64_t pass_ = 0;
    double endMs_ = std::numeric_limits<double>::infinity();
};
