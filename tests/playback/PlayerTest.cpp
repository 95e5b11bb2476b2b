#include "playback/Player.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the player asked of the window, in order.
class RecordingHost final : public PlayerHost {
public:
    void PortWrite(std::uint8_t value) override
    {
        bytes.push_back(value);
        calls += "W";
    }
    void RefreshStatus() override { calls += "L"; }
    void RepaintGrid() override { calls += "P"; }
    void ScrollGridToTop() override { calls += "T"; }
    void ScrollGridLineDown() override { calls += "D"; }

    std::vector<std::uint8_t> bytes;
    std::string calls;
};

struct PlayerFixture : ::testing::Test {
    PlayerFixture()
    {
        auto owned = std::make_unique<ManualClock>();
        clock = owned.get();
        player = std::make_unique<Player>(table, host, std::move(owned));
    }

    StepTable table;
    RecordingHost host;
    ManualClock* clock = nullptr;
    std::unique_ptr<Player> player;
};

} // namespace

TEST_F(PlayerFixture, PlaysEveryStepThenWrapsWithTheGridFollowing)
{
    for (int r = 1; r <= 24; ++r)
        table.ByteToStep(r * 10, r);
    player->Start();
    for (int pass = 0; pass < 2; ++pass) {
        host.calls.clear();
        for (int tick = 1; tick <= 24; ++tick)
            clock->Tick();
        // The first tick of a pass stays put, the 24th goes back to the top, all others scroll a line.
        std::string expected = "WLP";
        for (int tick = 2; tick <= 23; ++tick)
            expected += "WLPD";
        expected += "WLPT";
        EXPECT_EQ(host.calls, expected);
        EXPECT_EQ(player->CurrentStep(), 1);
    }
    ASSERT_EQ(host.bytes.size(), 48u);
    for (std::size_t i = 0; i < host.bytes.size(); ++i)
        EXPECT_EQ(host.bytes[i], static_cast<std::uint8_t>((i % 24 + 1) * 10));
}

TEST_F(PlayerFixture, SingleStepPlaysStepOneEveryTick)
{
    table.SetRowCount(2);
    table.ByteToStep(0x81, 1);
    table.ByteToStep(0x7E, 2);  // beyond the count: never played
    player->Start();
    for (int i = 0; i < 3; ++i) {
        clock->Tick();
        EXPECT_EQ(player->CurrentStep(), 1);
    }
    EXPECT_EQ(host.bytes, (std::vector<std::uint8_t>{0x81, 0x81, 0x81}));
    EXPECT_EQ(host.calls, "WLPTWLPTWLPT");
}

TEST_F(PlayerFixture, StartAndStopBothRestartAtStepOne)
{
    player->Start();
    EXPECT_TRUE(player->IsRunning());
    EXPECT_TRUE(host.bytes.empty());
    clock->Tick();
    clock->Tick();
    EXPECT_EQ(player->CurrentStep(), 3);
    player->Stop();
    EXPECT_FALSE(player->IsRunning());
    EXPECT_EQ(player->CurrentStep(), 1);
    EXPECT_EQ(host.bytes.size(), 2u);
    player->Start();
    clock->Tick();
    EXPECT_EQ(player->CurrentStep(), 2);
}

TEST_F(PlayerFixture, IntervalFollowsTheSliderRangeAndRestartsTheSchedule)
{
    struct Case { int asked; int kept; };
    for (const auto& [asked, kept] : {Case{1000, 1000}, Case{1, 1}, Case{0, 1}, Case{-5, 1}, Case{5000, 1000}, Case{250, 250}}) {
        player->SetInterval(asked);
        EXPECT_EQ(player->Interval(), kept);
    }
    EXPECT_EQ(clock->starts, 0);  // stopped: nothing to restart
    player->Start();
    EXPECT_EQ(clock->interval, 250);
    player->SetInterval(7);
    EXPECT_EQ(clock->starts, 2);
    EXPECT_EQ(clock->interval, 7);
}

TEST_F(PlayerFixture, AnEditWhilePlayingShowsWhenThatStepIsNextPlayed)
{
    player->Start();
    clock->Tick();
    clock->Tick();  // step 3 is next
    table.SetCells(4, 5, "X");
    clock->Tick();
    clock->Tick();
    clock->Tick();
    EXPECT_EQ(host.bytes.back(), 0x08);
}
