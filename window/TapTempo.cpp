#include "window/TapTempo.h"

#include "playback/Player.h"

#include <algorithm>
#include <cmath>
#include <utility>

TapTempo::TapTempo(Now now)
    : now_(std::move(now))
{
}

std::optional<int> TapTempo::Tap()
{
    const Clock::time_point now = now_();
    if (taps_ == 0 || now - last_ >= kPause) {
        taps_ = 0;
        first_ = now;
    }
    last_ = now;
    ++taps_;
    if (taps_ < kLeastTaps)
        return std::nullopt;
    // The gaps' mean is the span from the first tap to the last over their count: one
    // late tap moves it by its own lateness alone, shared among all the gaps.
    const std::chrono::duration<double, std::milli> span = last_ - first_;
    const auto mean = std::llround(span.count() / (taps_ - 1));
    return static_cast<int>(std::clamp<long long>(mean, Player::kMinInterval, Player::kMaxInterval));
}
