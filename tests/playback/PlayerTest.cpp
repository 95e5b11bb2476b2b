/*
 * Drives a Player with a timer fired by hand, and checks what reaches the port and what the caller
 * learns of it. Start pins the table and begins a run that plays one step for each firing;
 * CatchUpWithPlayed then tells the caller what went by since its last call. Stop unpins the table,
 * but a run held up in its device outlives the stop and blocks the next start until it has
 * finished.
 */
#include "core/StepTable.h"
#include "playback/Player.h"
#include "support/BlockingPort.h"
#include "support/Eventually.h"
#include "support/ManualStepTimer.h"
#include "support/RecordingPort.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Step r holds the value r, so a byte at the port names its step. The player is declared after the
// table and the timer it uses, and so is destroyed before them.
struct PlayerFixture : ::testing::Test {
    PlayerFixture()
    {
        for (int r = 1; r <= 24; ++r)
            table.ByteToStep(r, r);
    }

    bool Start(std::shared_ptr<PortWriter> writer) { return player.Start(table, std::move(writer), {}); }

    void Step()
    {
        // Read before firing, since the step may be played at once and the wait would then miss
        // it. A failed ASSERT here leaves only this helper, not the test that called it.
        const auto before = player.StepsPlayed();
        timer->Fire();
        ASSERT_TRUE(Eventually([&] { return player.StepsPlayed() > before; }));
    }

    StepTable table;
    std::shared_ptr<ManualStepTimer> timer;
    Player player{ManualStepTimer::Factory(timer)};
    std::shared_ptr<RecordingPort> port = std::make_shared<RecordingPort>();
};

} // namespace

// A value out of range moves to the nearer end, 1 or 1000; it is not refused.
TEST(Player, IntervalsStayWithinTheSliderRange)
{
    struct Case { int asked; int kept; };
    for (const auto& [asked, kept] : {Case{1000, 1000}, Case{1, 1}, Case{0, 1}, Case{-5, 1}, Case{5000, 1000}, Case{250, 250}})
        EXPECT_EQ(Player::ClampInterval(asked), kept) << asked;
}

TEST_F(PlayerFixture, CatchingUpTellsTheLatestStepAndHowManyWentBy)
{
    player.SetInterval(20);
    ASSERT_TRUE(Start(port));
    EXPECT_EQ(timer->Interval(), 20ms);
    EXPECT_EQ(player.CatchUpWithPlayed().stepsSince, 0u);
    EXPECT_EQ(player.CurrentStep(), 1);
    Step();
    Player::CatchUp caughtUp = player.CatchUpWithPlayed();
    EXPECT_EQ(caughtUp.latest.step, 1);
    EXPECT_EQ(caughtUp.latest.value, 1);
    EXPECT_EQ(caughtUp.stepsSince, 1u);
    EXPECT_EQ(caughtUp.previousStep, 0);
    // After a catch-up the current step is the one following the latest step played.
    EXPECT_EQ(player.CurrentStep(), 2);
    for (int i = 0; i < 25; ++i)
        Step();
    caughtUp = player.CatchUpWithPlayed();
    // 25 steps on from step 1 is 26, which wraps past the table's 24 steps to 2.
    EXPECT_EQ(caughtUp.latest.step, 2);
    EXPECT_EQ(caughtUp.stepsSince, 25u);
    EXPECT_EQ(caughtUp.previousStep, 1);
    EXPECT_EQ(player.CurrentStep(), 3);

    // A change of interval while playing restarts the schedule.
    player.SetInterval(7);
    // The first schedule came from Start; the second may begin after SetInterval has returned, so
    // the test waits for it.
    ASSERT_TRUE(Eventually([&] { return timer->Starts() == 2; }));
    EXPECT_EQ(timer->Interval(), 7ms);

    // The step played just before a stop is still caught up with after it.
    Step();
    player.Stop();
    EXPECT_FALSE(player.IsRunning());
    // Stopping goes back to step 1 at once, although step 3 has not been caught up with yet.
    EXPECT_EQ(player.CurrentStep(), 1);
    caughtUp = player.CatchUpWithPlayed();
    EXPECT_EQ(caughtUp.latest.step, 3);
    EXPECT_EQ(caughtUp.stepsSince, 1u);
    EXPECT_EQ(player.CatchUpWithPlayed().stepsSince, 0u);
}

TEST_F(PlayerFixture, EveryStartBeginsAtStepOne)
{
    ASSERT_TRUE(Start(port));
    Step();
    Step();
    player.Stop();
    ASSERT_TRUE(Start(port));
    Step();
    EXPECT_EQ(port->Bytes(), (std::vector<std::uint8_t>{1, 2, 1}));
    EXPECT_EQ(player.CatchUpWithPlayed().previousStep, 0);
}

TEST_F(PlayerFixture, AStartWaitsUntilTheLastRunsDeviceLetsGo)
{
    auto stuck = std::make_shared<BlockingPort>();
    ASSERT_TRUE(Start(stuck));
    // Fired directly, because Step would wait for a byte that the port is still holding.
    timer->Fire();
    ASSERT_TRUE(stuck->WaitUntilHeld());
    player.Stop();
    EXPECT_FALSE(player.LastRunFinished());
    EXPECT_FALSE(Start(port)) << "two threads must not share one port";
    EXPECT_FALSE(player.IsRunning());
    EXPECT_FALSE(table.IsPinned()) << "a refused start holds nothing";
    player.ForgetFinishedRun();
    // One reference is the test's own, the other the run's.
    EXPECT_EQ(stuck.use_count(), 2) << "a run still held up in its device keeps its port";
    stuck->Release();
    ASSERT_TRUE(Eventually([&] { return player.LastRunFinished(); }));
    // The byte the device held up was played after all, and the catch-up says so.
    EXPECT_EQ(player.CatchUpWithPlayed().latest.step, 1);
    player.ForgetFinishedRun();
    EXPECT_EQ(stuck.use_count(), 1) << "a finished run lets its port go";
    EXPECT_TRUE(Start(port));
}

TEST_F(PlayerFixture, TheTableIsHeldFromStartToStopOnly)
{
    EXPECT_FALSE(table.IsPinned());
    ASSERT_TRUE(Start(port));
    EXPECT_TRUE(table.IsPinned());
    // A second start while playing is the same run, and the one stop lets the table go.
    ASSERT_TRUE(Start(port));
    Step();
    player.Stop();
    EXPECT_FALSE(table.IsPinned());
    table.SetRowCount(3);
    ASSERT_TRUE(Start(port));
    Step();
    Step();
    Step();
    // One row is not a step, so three rows leave steps 1 and 2: the first run played 1, the second
    // 1, 2 and then 1 again.
    EXPECT_EQ(port->Bytes(), (std::vector<std::uint8_t>{1, 1, 2, 1})) << "the new count plays from the next start";
    {
        StepTable other;
        std::shared_ptr<ManualStepTimer> otherTimer;
        // Declared last in this block, so it is destroyed first, while its table and timer still
        // exist.
        Player another{ManualStepTimer::Factory(otherTimer)};
        ASSERT_TRUE(another.Start(other, std::make_shared<RecordingPort>(), {}));
        EXPECT_TRUE(other.IsPinned());
    }  // a player that goes while playing stops first, before the table it reads goes
}
