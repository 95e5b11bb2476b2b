#include "playback/SongSchedule.h"

SongSchedule::SongSchedule(double offsetMs, double intervalMs)
    : offsetMs_(offsetMs)
    , intervalMs_(intervalMs)
    , anchorMs_(offsetMs)
{
}

void SongSchedule::Advance()
{
    ++step_;
    if (PositionOf(step_) < endMs_)
        return;
    ++pass_;
    step_ = 1;
    anchorStep_ = 1;
    anchorMs_ = offsetMs_;
}

void SongSchedule::ChangeInterval(double intervalMs)
{
    // Before the first step of a pass, the step to keep in place is the next one.
    const std::int64_t kept = step_ > 1 ? step_ - 1 : step_;
    anchorMs_ = PositionOf(kept);
    anchorStep_ = kept;
    intervalMs_ = intervalMs;
}
