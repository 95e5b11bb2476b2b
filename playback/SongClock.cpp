#include "playback/SongClock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kNanosecondsPerSecond = 1e9;
// A loop gain past this would overshoot: readings that far apart anchor anew instead.
constexpr double kLargestOmega = 0.3;

} // namespace

SongClock::SongClock(double framesPerSecond)
{
    estimate_.nanosecondsPerFrame = kNanosecondsPerSecond / framesPerSecond;
}

void SongClock::AnchorAt(std::int64_t time, std::int64_t heardFrame)
{
    estimate_.anchorTime = time;
    estimate_.anchorFrame = static_cast<double>(heardFrame);
    lastTime_ = time;
    lastFrame_ = heardFrame;
    farOffInARow_ = 0;
    anchored_ = true;
}

SongClock::Fed SongClock::Feed(std::int64_t time, std::int64_t heardFrame)
{
    if (!anchored_) {
        const bool first = !everAnchored_;
        if (first)
            firstReading_ = time;
        else
            ++reanchors_;
        everAnchored_ = true;
        AnchorAt(time, heardFrame);
        return Fed::Anchored;
    }
    // A device that has not moved on says nothing new about its clock; fed anyway, its
    // readings would pull the song back towards where it stalled.
    const std::int64_t frames = heardFrame - lastFrame_;
    if (frames <= 0 || time <= lastTime_)
        return Fed::Ignored;
    const double predicted = static_cast<double>(estimate_.TimeOf(static_cast<double>(heardFrame)));
    const double error = static_cast<double>(time) - predicted;
    if (std::abs(error) > std::chrono::duration<double, std::nano>(kFarOff).count()) {
        if (++farOffInARow_ < kFarOffInARow)
            return Fed::Ignored;
        ++reanchors_;
        AnchorAt(time, heardFrame);
        return Fed::Reanchored;
    }
    farOffInARow_ = 0;
    // The classic second-order loop (phase gain sqrt(2) omega, rate gain omega squared,
    // omega = 2 pi B T), with T the time since the last reading, as readings come
    // whenever the device takes a period rather than on a fixed beat.
    const bool lockingIn = time - firstReading_ < std::chrono::nanoseconds(kLockInTime).count();
    const double bandwidth = lockingIn ? kLockInBandwidthHz : kBandwidthHz;
    const double omega = std::min(kLargestOmega, 2 * std::numbers::pi * bandwidth * static_cast<double>(time - lastTime_) / kNanosecondsPerSecond);
    estimate_.anchorTime = static_cast<std::int64_t>(predicted + std::numbers::sqrt2 * omega * error);
    estimate_.anchorFrame = static_cast<double>(heardFrame);
    estimate_.nanosecondsPerFrame += omega * omega * error / static_cast<double>(frames);
    lastTime_ = time;
    lastFrame_ = heardFrame;
    return Fed::Followed;
}
