#include "playback/SeqLocked.h"
#include "playback/SongClock.h"
#include "playback/SongSchedule.h"
#include "playback/SongStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr double kRate = 48000;
constexpr std::int64_t kSecond = 1'000'000'000;

// A device whose clock runs `ppm` off the monotonic clock, read after every 10 ms period,
// its readings late by up to `jitterNs` (a sound server's scheduling), in a fixed pattern.
struct Device {
    double ppm;
    std::int64_t jitterNs;
    std::int64_t start = 1000 * kSecond;

    double FramesPerNs() const { return kRate * (1 + ppm / 1e6) / 1e9; }
    // The true time at which `frame` is heard.
    std::int64_t TimeOf(double frame) const { return start + std::llround(frame / FramesPerNs()); }
    // Feeds `count` readings from reading `first` on.
    void Feed(SongClock& clock, int first, int count) const
    {
        for (int i = first; i < first + count; ++i) {
            const std::int64_t frame = static_cast<std::int64_t>(i) * 480;
            clock.Feed(TimeOf(static_cast<double>(frame)) + (i * 7919 % 101) * jitterNs / 100, frame);
        }
    }
};

} // namespace

TEST(SongClock, FollowsADeviceClockFarOffAndIgnoresSingleGlitches)
{
    for (const double ppm : {0.0, -5000.0, 290.0, 5000.0}) {
        SCOPED_TRACE(ppm);
        const Device device{ppm, 300'000};
        SongClock clock(kRate);
        device.Feed(clock, 0, 600);  // six seconds
        // Where a frame ten seconds in will be heard, predicted from six seconds of readings.
        const double later = 10 * kRate;
        EXPECT_NEAR(static_cast<double>(clock.Current().TimeOf(later)), static_cast<double>(device.TimeOf(later)), 300'000);
        // One reading 8 ms late (a sound server's hiccup) moves nothing.
        const SongClock::Estimate before = clock.Current();
        const std::int64_t frame = 600 * 480;
        EXPECT_EQ(clock.Feed(device.TimeOf(static_cast<double>(frame)) + 8'000'000, frame), SongClock::Fed::Ignored);
        EXPECT_EQ(clock.Current().anchorTime, before.anchorTime);
        // A device that has not moved on says nothing either.
        EXPECT_EQ(clock.Feed(device.TimeOf(static_cast<double>(frame)) + 5'000'000, 599 * 480), SongClock::Fed::Ignored);
        EXPECT_EQ(clock.Reanchors(), 0);
    }
}

TEST(SongClock, StartsAnewAfterTwentyReadingsFarOffOrAfterAnUnderrun)
{
    Device device{0, 0};
    SongClock clock(kRate);
    device.Feed(clock, 0, 300);
    // The song went on 50 ms later than before (frames lost on the way).
    device.start += 50'000'000;
    for (int i = 300; i < 319; ++i)
        EXPECT_EQ(clock.Feed(device.TimeOf(i * 480.0), i * 480), SongClock::Fed::Ignored) << i;
    EXPECT_EQ(clock.Feed(device.TimeOf(319 * 480.0), 319 * 480), SongClock::Fed::Reanchored);
    EXPECT_EQ(clock.Reanchors(), 1);
    EXPECT_NEAR(static_cast<double>(clock.Current().TimeOf(400 * 480.0)), static_cast<double>(device.TimeOf(400 * 480.0)), 10'000);

    // After an underrun the next reading anchors at once, however far off.
    device.start += 200'000'000;
    clock.Reanchor();
    EXPECT_EQ(clock.Feed(device.TimeOf(320 * 480.0), 320 * 480), SongClock::Fed::Anchored);
    EXPECT_EQ(clock.Reanchors(), 2);
    EXPECT_NEAR(static_cast<double>(clock.Current().TimeOf(330 * 480.0)), static_cast<double>(device.TimeOf(330 * 480.0)), 10'000);
}

TEST(SongSchedule, StepsLieAtOffsetPlusIntervalsAndWrapAtTheSongsEnd)
{
    SongSchedule schedule(250, 100);
    schedule.SongEndsAt(1000);
    std::vector<double> places;
    std::vector<int> rows;
    for (int i = 0; i < 10; ++i) {
        places.push_back(schedule.PositionMs());
        rows.push_back(schedule.Row(3));
        schedule.Advance();
    }
    // Steps 1..8 fit before the end (250..950); the next pass starts from step 1.
    EXPECT_EQ(places, (std::vector<double>{250, 350, 450, 550, 650, 750, 850, 950, 250, 350}));
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 1, 2}));
    EXPECT_EQ(schedule.Pass(), 1);

    // A new interval keeps the step played last (step 2 at 350) in place; the next pass
    // starts from the offset again, at the new interval.
    schedule.ChangeInterval(40);
    EXPECT_EQ(schedule.PositionMs(), 390);
    while (schedule.Pass() == 1)
        schedule.Advance();
    EXPECT_EQ(schedule.PositionMs(), 250);
    schedule.Advance();
    EXPECT_EQ(schedule.PositionMs(), 290);

    // Before the first step, the first step keeps its place; a negative offset starts in silence.
    SongSchedule early(-500, 100);
    early.ChangeInterval(20);
    EXPECT_EQ(early.PositionMs(), -500);
    early.Advance();
    EXPECT_EQ(early.PositionMs(), -480);
}

namespace {

// A song whose every sample is its frame number plus one, so silence (0) shows.
class CountingSong final : public SongReader {
public:
    CountingSong(std::int64_t frames, std::int64_t readable)
        : frames_(frames)
        , readable_(readable)
    {
    }
    int Channels() const override { return 1; }
    int FramesPerSecond() const override { return 1000; }
    std::int64_t Frames() const override { return frames_; }
    bool Seek(std::int64_t frame) override
    {
        at_ = frame;
        return frame < frames_;
    }
    std::int64_t Read(std::int16_t* samples, std::int64_t frames) override
    {
        std::int64_t read = 0;
        for (; read < frames && at_ < readable_; ++read)
            samples[read] = static_cast<std::int16_t>(++at_);
        return read;
    }

private:
    std::int64_t frames_;
    std::int64_t readable_;
    std::int64_t at_ = 0;
};

std::vector<std::int16_t> Take(SongStream& stream, std::int64_t frames)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    stream.Fill(samples.data(), frames);
    return samples;
}

} // namespace

TEST(SongStream, PlaysFromTheLightsThenLoopsFromStepOneSilenceBeforeTheSong)
{
    CountingSong song(6, 6);
    SongStream fromLights(song, 4, 1);
    EXPECT_EQ(Take(fromLights, 12), (std::vector<std::int16_t>{5, 6, 2, 3, 4, 5, 6, 2, 3, 4, 5, 6}));

    // Step 1 three frames before the song: silence, then the song, each pass.
    SongStream early(song, -3, -3);
    EXPECT_EQ(Take(early, 2), (std::vector<std::int16_t>{0, 0}));
    EXPECT_EQ(Take(early, 10), (std::vector<std::int16_t>{0, 1, 2, 3, 4, 5, 6, 0, 0, 0}));

    // A file shorter than it says keeps its stated length, in silence.
    CountingSong cut(6, 4);
    SongStream padded(cut, 0, 0);
    EXPECT_EQ(Take(padded, 8), (std::vector<std::int16_t>{1, 2, 3, 4, 0, 0, 1, 2}));
}

TEST(SeqLocked, AReaderSeesWholeWritesOnlyAndTheWriterNeverWaits)
{
    struct Pair {
        std::int64_t first;
        double second;
        std::int64_t third;
    };
    SeqLocked<Pair> shared(Pair{0, 0, 0});
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (std::int64_t i = 1; i <= 200000; ++i)
            shared.Store(Pair{i, static_cast<double>(i), -i});
        done.store(true);
    });
    std::int64_t reads = 0;
    std::int64_t last = 0;
    while (!done.load()) {
        Pair seen{};
        if (!shared.TryLoad(seen))
            continue;
        ++reads;
        ASSERT_EQ(static_cast<double>(seen.first), seen.second);
        ASSERT_EQ(seen.third, -seen.first);
        ASSERT_GE(seen.first, last);
        last = seen.first;
    }
    writer.join();
    Pair final{};
    ASSERT_TRUE(shared.TryLoad(final));
    EXPECT_EQ(final.first, 200000);
    EXPECT_GT(reads, 0);
}
