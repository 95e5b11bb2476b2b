#pragma once
// Tap tempo: the user taps a key to the music's beat, and the interval becomes the
// beat's length. Three taps or more give the mean of the gaps between them; a pause of
// two seconds or more starts a new count, so a fresh try never averages in an old one.

#include <chrono>
#include <functional>
#include <optional>

class TapTempo {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    static constexpr int kLeastTaps = 3;
    static constexpr std::chrono::seconds kPause{2};

    // Tests give their own clock.
    explicit TapTempo(Now now = Clock::now);

    // One tap. From the third tap of a count on, the interval the taps give: the mean
    // gap in whole milliseconds, within the slider's range.
    std::optional<int> Tap();

private:
    Now now_;
    Clock::time_point first_{};
    Clock::time_point last_{};
    int taps_ = 0;
};
