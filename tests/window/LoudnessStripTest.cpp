/*
 * Checks how a song's loudness becomes one level a row, from the bare calculation up to the window
 * model. The first tests call static functions on a made-up envelope. The fixture then drives a
 * whole model with generated tones and a recording view, so that attaching, moving, cancelling and
 * closing a song show in what the view was told and in the levels the model gives. The last test
 * stands apart: it scales 64-bit counts into the range of a progress bar.
 */
#include "window/LoudnessStrip.h"

#include "support/ManualStepTimer.h"
#include "support/RecordingPort.h"
#include "support/RecordingView.h"
#include "support/ToneSong.h"
#include "window/WindowModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <numeric>

using namespace std::chrono_literals;

namespace {

// Slice k (k × 10 ms on) has level k + 1, so a row's level tells which slice it shows.
SongEnvelope Counting(int slices)
{
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(slices));
    // Levels start at 1, so a 0 in an expected result can only mean silence or the header. They
    // are bytes, so more than 255 slices would wrap round to 0.
    std::iota(levels.begin(), levels.end(), std::uint8_t{1});
    return SongEnvelope(std::move(levels));
}

TEST(LoudnessStrip, EachRowShowsTheLoudestOfWhatIsHeardDuringItsStep)
{
    const SongEnvelope envelope = Counting(10);  // 100 ms of song
    using Levels = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        std::chrono::milliseconds offset;
        int interval, firstRow, rows, rowCount;
        Levels levels;
    };
    // Step r starts at offset + (r - 1) × interval: row 5 at 10 ms starts at 40 ms, in slice 4,
    // whose level is 5. The row count includes the header as row 0, so a table of 25 ends at row
    // 24 and a request for five rows from 23 yields two. The last case would overflow an int both
    // in first row + rows and in row × interval.
    for (const Case& c : {
             Case{"a row a slice", 0ms, 10, 1, 4, 25, {1, 2, 3, 4}},
             Case{"the header shows none", 0ms, 10, 0, 3, 25, {0, 1, 2}},
             Case{"scrolled: row 5 is heard from 40 ms", 0ms, 10, 5, 3, 25, {5, 6, 7}},
             Case{"rows of 20 ms take the louder of two slices", 0ms, 20, 1, 3, 25, {2, 4, 6}},
             Case{"1 ms rows share a slice", 0ms, 1, 9, 4, 25, {1, 1, 2, 2}},
             Case{"an offset of 30 ms starts step 1 there", 30ms, 10, 1, 2, 25, {4, 5}},
             Case{"a negative offset: steps before the song are silent", -20ms, 10, 1, 4, 25, {0, 0, 1, 2}},
             Case{"after the song's end, silent", 0ms, 10, 9, 4, 25, {9, 10, 0, 0}},
             Case{"no rows past the steps", 0ms, 10, 23, 5, 25, {0, 0}},
             Case{"the last rows of the longest table", 0ms, 1000, INT_MAX - 2, 5, INT_MAX, {0, 0}},
         })
        EXPECT_EQ(LoudnessStrip::Levels(envelope, c.offset, c.interval, c.firstRow, c.rows, c.rowCount), c.levels) << c.what;
}

TEST(LoudnessStrip, BarsRunFromNoneToTheWholeWidth)
{
    EXPECT_EQ(LoudnessStrip::BarLength(0, LoudnessStrip::kWidth), 0);
    EXPECT_EQ(LoudnessStrip::BarLength(255, LoudnessStrip::kWidth), LoudnessStrip::kWidth);
    // 128 × 32 / 255 is 16.06, which gives 16 whole pixels.
    EXPECT_EQ(LoudnessStrip::BarLength(128, 32), 16);
}

struct StripModel : ::testing::Test {
    StripModel()
    {
        model.Create();
        // Recording the name at every opening lets a test tell a song read again from an envelope
        // kept.
        model.UseSongOpener([this](const std::string& name) {
            opened.push_back(name);
            // 200 ms at half scale, then silence to 400 ms; or a minute too slow to read
            // before the progress is first told.
            return slow ? SlowToneSong::Open(5ms) : ToneSong::Open({{200, 0.5}, {200, 0.0}});
        });
        model.ChangeInterval(100);
    }

    RecordingView view;
    std::shared_ptr<ManualStepTimer> timer;
    // The view and the timer are declared before the model because its initialiser uses them.
    WindowModel model{view, [](const PortAddress&) { return std::make_shared<RecordingPort>(); }, ManualStepTimer::Factory(timer)};
    std::vector<std::string> opened;
    bool slow = false;
};

// The level expected of a row that hears the tone at half scale. It lies well above half of 255,
// so levels are not proportional to amplitude.
constexpr std::uint8_t kHalf = 217;

TEST_F(StripModel, ASongShowsTheStripWhichFollowsOffsetAndIntervalAndGoesWithIt)
{
    EXPECT_TRUE(model.StripLevels(1, 4).empty()) << "no strip without a song";
    model.AttachSong(Player::Song{"song.wav", 0ms}, false);
    EXPECT_EQ(view.progress, std::vector<FileWork>{FileWork::Envelope});
    EXPECT_EQ(view.stripShown, std::vector<bool>{true});
    // 24 steps of 100 ms: rows 1 and 2 hear the tone, 3 and 4 the silence, the rest is past the song.
    EXPECT_EQ(model.StripLevels(1, 6), (std::vector<std::uint8_t>{kHalf, kHalf, 0, 0, 0, 0}));
    EXPECT_FALSE(model.HasUnsavedChanges()) << "named by the command line or a file, not the user";

    model.AttachSong(Player::Song{"song.wav", -200ms}, true);
    EXPECT_EQ(opened.size(), 1u) << "an offset moved keeps the envelope";
    // Step 1 now falls at -200 ms, so rows 1 and 2 come before the song and the tone moves to rows
    // 3 and 4.
    EXPECT_EQ(model.StripLevels(1, 5), (std::vector<std::uint8_t>{0, 0, kHalf, kHalf, 0}));
    EXPECT_TRUE(model.HasUnsavedChanges());

    model.ChangeInterval(50);
    EXPECT_EQ(view.stripShown.back(), true) << "repainted for the new interval";
    // At 50 ms a step, row 5 is the first to start at 0 ms: -200 + 4 × 50. The 200 ms of tone then
    // fill four rows, 5 to 8.
    EXPECT_EQ(model.StripLevels(3, 8), (std::vector<std::uint8_t>{0, 0, kHalf, kHalf, kHalf, kHalf, 0, 0}));

    model.AttachSong(Player::Song{"other.wav", 0ms}, true);
    EXPECT_EQ(opened, (std::vector<std::string>{"song.wav", "other.wav"}));

    model.AttachSong(std::nullopt, true);
    EXPECT_EQ(view.stripShown.back(), false);
    EXPECT_TRUE(model.StripLevels(1, 4).empty());
}

TEST_F(StripModel, ACancelledOrUnreadableSongKeepsItsStripSilentAndIsReadAgainWhenAttachedAgain)
{
    slow = true;
    view.duringWork = [](std::int64_t, std::int64_t) { return false; };
    model.AttachSong(Player::Song{"song.wav", 0ms}, false);
    EXPECT_EQ(view.stripShown, std::vector<bool>{true}) << "the song stays attached";
    EXPECT_TRUE(model.AttachedSong());
    EXPECT_EQ(model.StripLevels(1, 3), (std::vector<std::uint8_t>{0, 0, 0}));

    slow = false;
    view.duringWork = nullptr;
    // Name and offset are the same as before, yet the song is opened again, since the cancelled
    // reading left no envelope to keep.
    model.AttachSong(Player::Song{"song.wav", 0ms}, false);
    EXPECT_EQ(model.StripLevels(1, 3), (std::vector<std::uint8_t>{kHalf, kHalf, 0}));

    model.UseSongOpener([](const std::string&) { return OpenedSong{nullptr, "not a song"}; });
    model.AttachSong(Player::Song{"notes.txt", 0ms}, false);
    EXPECT_EQ(model.StripLevels(1, 3), (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(view.stripShown.back(), true);
}

TEST_F(StripModel, ACloseAskedForWhileTheSongIsReadEndsTheReadingThenCloses)
{
    slow = true;
    // The callback itself answers true, to go on, so it is the close request that has to end the
    // reading.
    view.duringWork = [this](std::int64_t, std::int64_t) {
        model.RequestClose();
        return true;
    };
    model.AttachSong(Player::Song{"song.wav", 0ms}, false);
    EXPECT_EQ(view.closes, 1);
}

// A song's frames can pass what a toolkit's progress bar counts (int): they are shown in a
// coarser unit, never past the bar's end nor wrapped negative.
TEST(WorkProgressBar, CountsThatPassTheBarsRangeAreScaledIntoIt)
{
    struct Case {
        std::int64_t done, total;
        int barDone, barTotal;
    };
    // The expected values divide both counts by total / INT_MAX + 1. For twice INT_MAX that is 3,
    // and 4294967294 / 3 gives 1431655764. A total of INT_MAX itself is already halved, while one
    // less is left as it is. A negative count done shows as 0.
    const Case cases[] = {
        {0, 0, 0, 0},
        {5, 10, 5, 10},
        {INT_MAX - 1, INT_MAX - 1, INT_MAX - 1, INT_MAX - 1},
        {INT_MAX, INT_MAX, INT_MAX / 2, INT_MAX / 2},
        {std::int64_t{INT_MAX} + 1, std::int64_t{INT_MAX} * 2, 715'827'882, 1'431'655'764},
        {std::int64_t{1} << 40, std::int64_t{1} << 41, (std::int64_t{1} << 40) / 1025, (std::int64_t{1} << 41) / 1025},
        {-3, 10, 0, 10},
    };
    for (const Case& c : cases) {
        const BarProgress bar = ProgressInBar(c.done, c.total);
        EXPECT_EQ(bar.done, c.barDone) << c.done << " of " << c.total;
        EXPECT_EQ(bar.total, c.barTotal) << c.done << " of " << c.total;
        EXPECT_LE(bar.total, INT_MAX);
    }
}

} // namespace
