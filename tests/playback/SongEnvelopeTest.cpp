#include "playback/EnvelopeWorker.h"
#include "playback/SongEnvelope.h"
#include "support/ToneSong.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The levels of a 1 kHz tone by its peak amplitude: RMS = amplitude / √2, on the strip's
// decibel scale, 0 at -60 dBFS and 255 at full scale.
constexpr int kHalfScale = 217;     // 0.5: -9.03 dBFS
constexpr int kTwentiethScale = 132;  // 0.05: -29.03 dBFS

void ExpectLevels(const std::vector<std::uint8_t>& levels, std::size_t from, std::size_t to, int level)
{
    for (std::size_t i = from; i < to; ++i)
        EXPECT_LE(std::abs(levels[i] - level), 1) << "slice " << i;
}

TEST(SongEnvelope, ToneSilenceAndAStepInLoudnessGiveOneLevelEach10Ms)
{
    ToneSong song({{200, 0.5}, {100, 0.0}, {200, 0.05}, {105, 1.0}});
    const std::optional<SongEnvelope> envelope = MakeSongEnvelope(song);
    ASSERT_TRUE(envelope);
    const std::vector<std::uint8_t>& levels = envelope->Levels();
    // 605 ms: the last 5 ms are a slice of their own.
    ASSERT_EQ(levels.size(), 61u);
    ExpectLevels(levels, 0, 20, kHalfScale);
    ExpectLevels(levels, 20, 30, 0);
    ExpectLevels(levels, 30, 50, kTwentiethScale);
    ExpectLevels(levels, 50, 61, 242);
}

TEST(SongEnvelope, QuieterThanTheFloorIsSilentAndLouderThanFullScaleIsFull)
{
    EXPECT_EQ(SongEnvelope::LevelOf(0.0), 0);
    EXPECT_EQ(SongEnvelope::LevelOf(0.0009), 0);
    EXPECT_EQ(SongEnvelope::LevelOf(0.001), 0);
    EXPECT_EQ(SongEnvelope::LevelOf(0.01), 85);
    EXPECT_EQ(SongEnvelope::LevelOf(1.0), 255);
    EXPECT_EQ(SongEnvelope::LevelOf(2.0), 255);
}

TEST(SongEnvelope, ReportsEveryFrameReadAndStopsWhenTold)
{
    ToneSong song({{2000, 0.5}});
    std::vector<std::int64_t> done;
    ASSERT_TRUE(MakeSongEnvelope(song, [&](std::int64_t read, std::int64_t total) {
        EXPECT_EQ(total, song.Frames());
        done.push_back(read);
        return true;
    }));
    ASSERT_GT(done.size(), 1u);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), song.Frames());

    int reports = 0;
    EXPECT_FALSE(MakeSongEnvelope(song, [&](std::int64_t, std::int64_t) { return ++reports < 3; }));
    EXPECT_EQ(reports, 3);
}

TEST(SongEnvelope, LoudestSliceOfASpanAndSilenceOutsideTheSong)
{
    const SongEnvelope envelope({10, 20, 30, 40});
    struct Case {
        std::int64_t from, length;
        int loudest;
    };
    for (const Case& c : {
             Case{0, 10, 10},    // one slice
             Case{5, 10, 20},    // across two
             Case{12, 1, 20},    // shorter than a slice: the one it falls in
             Case{0, 40, 40},    // the whole song
             Case{-20, 10, 0},   // before the song
             Case{-5, 10, 10},   // into the song from before it
             Case{35, 100, 40},  // out of the song from its end
             Case{40, 10, 0},    // after it
         })
        EXPECT_EQ(envelope.Loudest(c.from, c.length), c.loudest) << c.from << " for " << c.length;
    EXPECT_EQ(SongEnvelope{}.Loudest(0, 10), 0);
}

TEST(EnvelopeWorker, ReadsTheSongOnAWorkerAsTheCallerWouldHaveRead)
{
    const std::vector<ToneSong::Part> parts{{300, 0.5}, {300, 0.0}};
    const EnvelopeResult read = MakeEnvelopeOnWorker("tone", [&](const std::string&) { return ToneSong::Open(parts); }, {});
    ToneSong song(parts);
    ASSERT_TRUE(read.envelope);
    EXPECT_EQ(read.envelope->Levels(), MakeSongEnvelope(song)->Levels());
    EXPECT_EQ(read.problem, "");
}

TEST(EnvelopeWorker, ASongThatCannotBeReadSaysWhy)
{
    const EnvelopeResult read =
        MakeEnvelopeOnWorker("gone.wav", [](const std::string& name) { return OpenedSong{nullptr, name + ": no such file"}; }, {});
    EXPECT_FALSE(read.envelope);
    EXPECT_EQ(read.problem, "gone.wav: no such file");
}

TEST(EnvelopeWorker, CancelStopsTheWorkerAndGivesNoEnvelope)
{
    std::atomic<int> reports{0};
    const EnvelopeResult read = MakeEnvelopeOnWorker(
        "slow",
        [&](const std::string&) {
            // Slow only once the caller has been told how far it came, so Cancel lands while the song is read.
            return OpenedSong{std::make_unique<SlowToneSong>(20ms,
                                                             [&] {
                                                                 while (reports.load() == 0)
                                                                     std::this_thread::sleep_for(1ms);
                                                             }),
                              ""};
        },
        [&](std::int64_t done, std::int64_t total) {
            EXPECT_LE(done, total);
            reports.fetch_add(1);
            return false;
        });
    EXPECT_FALSE(read.envelope);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(reports.load(), 1);
}

} // namespace
