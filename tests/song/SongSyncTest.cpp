// The song leads: steps timed by the song's clock, checked against when the fake sound
// card (see support/linux/FakeSoundCard.cpp; FakeSoundCardSetup.h says how each system
// reaches it) says each song frame was heard. One card per test; run one test per
// process (ctest does), as ALSA reads its configuration once.
#include "core/StepTable.h"
#include "playback/Player.h"
#include "support/Eventually.h"
#include "support/RecordingPort.h"
#include "FakeSoundCardSetup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A timer that ignored the card's clock would be 5 ms off per second at 5000 ppm: ten
// seconds of song show that plainly. Sanitizers slow everything down: a shorter song there.
#if defined(RAVELON_SHORT_SONGS)
constexpr double kSongSeconds = 5;
#else
constexpr double kSongSeconds = 10;
#endif
constexpr int kStepCount = 200;
constexpr int kIntervalMs = 10;


std::vector<std::pair<std::int64_t, std::uint8_t>> Writes(const RecordingPort& port)
{
    std::vector<std::pair<std::int64_t, std::uint8_t>> writes;
    const auto bytes = port.Bytes();
    const auto stamps = port.Stamps();
    for (std::size_t i = 0; i < bytes.size() && i < stamps.size(); ++i)
        writes.emplace_back(std::chrono::duration_cast<std::chrono::nanoseconds>(stamps[i].time_since_epoch()).count(), bytes[i]);
    return writes;
}

struct SongRun {
    fakecard::Card card;
    StepTable steps = fakecard::NumberedSteps(kStepCount);
    std::shared_ptr<RecordingPort> port = std::make_shared<RecordingPort>();
    Player player;

    SongRun(const fakecard::Settings& settings, double seconds, int offsetMs = 0)
        : card(settings)
    {
        port->Reserve(static_cast<std::size_t>(seconds * 1000 / kIntervalMs) + 1000);
        player.SetInterval(kIntervalMs);
        player.UseSong(Player::Song{card.MakeSong(seconds), std::chrono::milliseconds(offsetMs)});
    }
    // The sound went down, or goes down soon: the lights go on without it.
    void ExpectLightsOnWithoutSound()
    {
        ASSERT_TRUE(Eventually([this] { return player.SongProblem().down; }, 5s));
        const std::size_t before = port->Bytes().size();
        std::this_thread::sleep_for(1500ms);
        EXPECT_GT(port->Bytes().size(), before + 50);
    }
    // The card takes the song again: plays on with it for a few seconds, then stops. The
    // steps are judged from a second after the sound came back (soundBackNs + 1 s).
    void PlayOnOnceTheSoundIsBack()
    {
        ASSERT_TRUE(Eventually([this] { return !player.SongProblem().down; }, 5s));
        soundBackNs = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
        std::this_thread::sleep_for(3s);
        player.Stop();
        ASSERT_TRUE(Eventually([this] { return player.LastRunFinished(); }, 5s));
        std::this_thread::sleep_for(100ms);
    }
    std::int64_t soundBackNs = 0;

    void PlayFor(std::chrono::milliseconds time)
    {
        ASSERT_TRUE(player.Start(steps, port, {}));
        std::this_thread::sleep_for(time);
        player.Stop();
        // The card writes its record as it closes.
        ASSERT_TRUE(Eventually([this] { return player.LastRunFinished(); }, 5s));
        std::this_thread::sleep_for(100ms);
    }
};

// Whether the steps follow the song, not how tightly: the machines that run the tests are
// shared, and a few late wake-ups say nothing about the schedule. The median is what a
// wrong schedule moves (drift, a wrong offset, a song started from the wrong place) and
// what noise does not; the tight bounds (99 % within 1 ms) are measured by the music bench.
void ExpectInTime(const fakecard::StepErrors& judged, std::size_t leastSteps)
{
    EXPECT_GE(judged.errorsMs.size(), leastSteps);
    EXPECT_LE(judged.Percentile(0.5), 2.0) << "p99 " << judged.Percentile(0.99) << " ms; late steps:\n" << judged.Late(1.0);
    // Most steps are the right row for their place in the song.
    EXPECT_LE(judged.wrongSteps, static_cast<int>(judged.errorsMs.size() / 20)) << judged.Late(5.0);
}

class SongSync : public ::testing::TestWithParam<double> {};

} // namespace

TEST_P(SongSync, StepsFollowTheSongsClock)
{
    SongRun run({GetParam(), 20}, kSongSeconds);
    // The whole song and into its next pass, which starts again from step 1.
    run.PlayFor(std::chrono::milliseconds(static_cast<int>(kSongSeconds * 1000) + 1500));
    const auto heard = run.card.Record();
    ASSERT_FALSE(heard.empty());
    EXPECT_FALSE(run.player.SongProblem().down) << run.player.SongProblem().why;
    // Judged once the song's clock has locked in: its first second is the wide loop's, and
    // the bench measures how long it takes.
    const std::int64_t lockedIn = heard.front().time + 1'000'000'000;
    const auto judged = fakecard::JudgeSteps(heard, Writes(*run.port), 0, kIntervalMs, kStepCount, lockedIn);
    ExpectInTime(judged, static_cast<std::size_t>((kSongSeconds - 1) * 1000 / kIntervalMs * 0.9));
    // The song came round again from its start, and the steps with it.
    EXPECT_TRUE(std::any_of(heard.begin() + static_cast<std::ptrdiff_t>(heard.size() / 2), heard.end(),
                            [](const fakecard::Heard& h) { return h.frame == 0; }));
}

INSTANTIATE_TEST_SUITE_P(ClockError, SongSync, ::testing::Values(0.0, -5000.0, 5000.0),
                         [](const ::testing::TestParamInfo<double>& param) {
                             return param.param == 0 ? std::string("Exact") : param.param < 0 ? std::string("Slow5000ppm") : std::string("Fast5000ppm");
                         });

TEST(SongUnderrun, StepsAreBackWithTheSongWithinASecondAndNothingIsSaid)
{
    constexpr int kStallAt = 3000;
    constexpr int kStall = 200;
    SongRun run({0, 20, kStallAt, kStall}, 8, 40);
    run.PlayFor(7s);
    const auto heard = run.card.Record();
    ASSERT_FALSE(heard.empty());
    EXPECT_GE(run.player.SongState()->underruns.load(), 1);
    EXPECT_EQ(run.player.SongProblem().failures, 0u) << run.player.SongProblem().why;
    // The stall's end: the first frame heard after the gap in the record.
    std::int64_t resumed = 0;
    for (std::size_t i = 1; i < heard.size() && resumed == 0; ++i) {
        if (heard[i].time - heard[i - 1].time > 100'000'000)
            resumed = heard[i].time;
    }
    ASSERT_NE(resumed, 0);
    const auto judged = fakecard::JudgeSteps(heard, Writes(*run.port), 40, kIntervalMs, kStepCount, resumed + 1'000'000'000);
    ExpectInTime(judged, 200);
}

TEST(SongFailure, ARefusingDeviceLeavesTheLightsOnTheSystemClockUntilItTakesTheSongAgain)
{
    SongRun run({0, 20}, 20);
    run.card.Refuse(true);
    ASSERT_TRUE(run.player.Start(run.steps, run.port, {}));
    // The lights go on without the song, and the reason is there to show.
    run.ExpectLightsOnWithoutSound();
    EXPECT_NE(run.player.SongProblem().why.find("cannot be opened"), std::string::npos) << run.player.SongProblem().why;

    run.card.Refuse(false);
    run.PlayOnOnceTheSoundIsBack();
    const auto heard = run.card.Record();
    ASSERT_FALSE(heard.empty());
    // The song started where the lights were, seconds into it, not from its start.
    EXPECT_GT(heard.front().frame, static_cast<std::uint32_t>(fakecard::kRate));
    ExpectInTime(fakecard::JudgeSteps(heard, Writes(*run.port), 0, kIntervalMs, kStepCount, run.soundBackNs + 1'000'000'000), 100);
}

TEST(SongDeviceLost, TheLightsGoOnByTheSystemClockAndTheSongComesBackWhereTheyAre)
{
    SongRun run({0, 20}, 20);
    ASSERT_TRUE(run.player.Start(run.steps, run.port, {}));
    std::this_thread::sleep_for(2s);
    ASSERT_FALSE(run.player.SongProblem().down) << run.player.SongProblem().why;
    // Unplugged: the card takes no more of the song, and will not open again until it is back.
    run.card.Refuse(true);
    run.card.Hang(true);
    run.ExpectLightsOnWithoutSound();

    run.card.Hang(false);
    run.card.Refuse(false);
    run.PlayOnOnceTheSoundIsBack();
    const auto heard = run.card.Record();
    ASSERT_FALSE(heard.empty());
    // The song came back where the lights were by then, not where the sound stopped: past
    // the silence, the song is further on by about as long as the silence lasted.
    const auto gap = std::adjacent_find(heard.begin(), heard.end(), [](const fakecard::Heard& a, const fakecard::Heard& b) {
        return b.time - a.time > 500'000'000;
    });
    ASSERT_NE(gap, heard.end());
    const double silentMs = static_cast<double>((gap + 1)->time - gap->time) / 1e6;
    const double skippedMs = (static_cast<double>((gap + 1)->frame) - gap->frame) * 1000.0 / fakecard::kRate;
    EXPECT_NEAR(skippedMs, silentMs, 200.0);
    ExpectInTime(fakecard::JudgeSteps(heard, Writes(*run.port), 0, kIntervalMs, kStepCount, run.soundBackNs + 1'000'000'000), 100);
}
