// Tap tempo on a clock the test moves: the mean gap of three taps or more, in whole
// milliseconds within the slider's range, a new count after a pause of two seconds, and
// the model's interval following the taps.

#include "window/TapTempo.h"

#include "support/Eventually.h"
#include "support/ManualStepTimer.h"
#include "support/RecordingPort.h"
#include "support/RecordingView.h"
#include "window/WindowModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct FakeClock {
    TapTempo::Clock::time_point now{std::chrono::hours(1)};
    // The function returned reads this object's time at each call, so moving now later is seen by
    // whoever holds it. The FakeClock has to outlive that holder and stay where it is.
    TapTempo::Now Now()
    {
        return [this] { return now; };
    }
};

// What each tap gives, tapped after the gaps given (the first tap has none).
std::vector<std::optional<int>> TapsAfter(const std::vector<std::chrono::microseconds>& gaps)
{
    FakeClock clock;
    TapTempo taps(clock.Now());
    // The first tap comes before the loop, so the result has one entry more than there are gaps.
    std::vector<std::optional<int>> given{taps.Tap()};
    for (const auto gap : gaps) {
        clock.now += gap;
        given.push_back(taps.Tap());
    }
    return given;
}

} // namespace

TEST(TapTempo, ThreeTapsOrMoreGiveTheMeanGapInWholeMilliseconds)
{
    using Given = std::vector<std::optional<int>>;
    // The mean is taken over the gaps since the count began, then rounded and held within 1 to
    // 1000. For example 400, 600 and 530 ms give 1530 / 3 = 510; 100.4 and 100.7 ms give 100.55,
    // so 101; 0.2 ms would round to 0 and becomes 1. A gap of exactly 2 s already starts anew, and
    // its tap counts as the first.
    const struct {
        const char* what;
        std::vector<std::chrono::microseconds> gaps;
        Given given;
    } cases[] = {
        {"two taps give nothing yet", {500ms}, {std::nullopt, std::nullopt}},
        {"a steady beat", {500ms, 500ms, 500ms}, {std::nullopt, std::nullopt, 500, 500}},
        {"the mean of uneven gaps", {400ms, 600ms, 530ms}, {std::nullopt, std::nullopt, 500, 510}},
        {"rounded to the nearest millisecond", {100400us, 100700us}, {std::nullopt, std::nullopt, 101}},
        {"no faster than 1 ms", {200us, 200us}, {std::nullopt, std::nullopt, 1}},
        {"no slower than 1000 ms", {1900ms, 1900ms}, {std::nullopt, std::nullopt, 1000}},
        {"a pause of 2 s starts a new count", {300ms, 300ms, 2s, 200ms, 200ms}, {std::nullopt, std::nullopt, 300, std::nullopt, std::nullopt, 200}},
        {"just under 2 s is no pause", {1999ms, 1ms}, {std::nullopt, std::nullopt, 1000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TapsAfter(c.gaps), c.given) << c.what;
}

TEST(TapTempo, TheIntervalFollowsTheTapsWithOrWithoutASongAndWhilePlaying)
{
    RecordingView view;
    std::shared_ptr<ManualStepTimer> timer;
    WindowModel model{view, [](const PortAddress&) -> std::shared_ptr<PortWriter> { return std::make_shared<RecordingPort>(); },
                      ManualStepTimer::Factory(timer)};
    model.Create();
    FakeClock clock;
    model.UseTapClock(clock.Now());
    // The clock moves before the tap, so calls that follow one another continue the same count.
    const auto tapEvery = [&](std::chrono::milliseconds gap, int taps) {
        for (int i = 0; i < taps; ++i) {
            clock.now += gap;
            model.TapInterval();
        }
    };
    tapEvery(250ms, 2);
    EXPECT_EQ(model.Timer().Interval(), 100) << "two taps change nothing";
    // The third tap of the count, not a first one: its two gaps of 250 ms give the mean.
    tapEvery(250ms, 1);
    EXPECT_EQ(model.Timer().Interval(), 250);
    EXPECT_EQ(view.interval, 250) << "the face shows it";
    EXPECT_FALSE(model.HasUnsavedChanges()) << "the interval is no part of the steps";

    model.StartStop(true);
    // Longer than the two-second pause, so a new count starts. Without it the earlier gaps would
    // count as well: (2 * 250 + 3 * 120) / 5 = 172, not 120.
    clock.now += 3s;
    tapEvery(120ms, 3);
    EXPECT_EQ(model.Timer().Interval(), 120);
    EXPECT_TRUE(Eventually([&] { return timer->Interval() == 120ms; })) << "the playing schedule takes it";
    model.StartStop(false);

    model.AttachSong(Player::Song{"song.wav", 0ms}, false);
    clock.now += 3s;
    tapEvery(480ms, 4);
    EXPECT_EQ(model.Timer().Interval(), 480);
}
