#include "core/PinnedSteps.h"
#include "core/StepTable.h"
#include "playback/OutputThread.h"
#include "support/BlockingPort.h"
#include "support/Eventually.h"
#include "support/ManualStepTimer.h"
#include "support/RecordingPort.h"

#include <gtest/gtest.h>

#include <optional>

#include <atomic>
#include <cerrno>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The step table as the window holds it while playing, and an output thread playing it
// on a timer that the test fires and a port that records.
struct Playing : ::testing::Test {
    explicit Playing(int steps = 4)
        : table(steps + 1)
    {
        for (int s = 1; s <= steps; ++s)
            table.ByteToStep(s * 3, s);
    }

    void Start(std::shared_ptr<PortWriter> writer)
    {
        timer = std::make_shared<ManualStepTimer>();
        output = std::make_unique<OutputThread>(
            OutputThread::Setup{pinned.emplace(table).Bytes(), std::move(writer), timer->Handle(), 5ms, [this] { ++wakeUps; }});
    }
    void Start() { Start(port); }

    // One step falls due; back once it has been played and published.
    void Step()
    {
        const auto before = output->StepsPlayed();
        timer->Fire();
        ASSERT_TRUE(Eventually([&] { return output->StepsPlayed() > before; }));
    }

    StepTable table;
    // Held while the output thread may read the steps; goes before the table.
    std::optional<PinnedSteps> pinned;
    std::shared_ptr<RecordingPort> port = std::make_shared<RecordingPort>();
    std::shared_ptr<ManualStepTimer> timer;
    std::unique_ptr<OutputThread> output;
    std::atomic<int> wakeUps{0};
};

} // namespace

TEST_F(Playing, PlaysEveryStepInOrderAndWrapsToTheFirst)
{
    Start();
    EXPECT_EQ(output->LastPlayed(), PlayedStep{}) << "nothing is played at once";
    for (int i = 0; i < 9; ++i)
        Step();
    EXPECT_EQ(port->Bytes(), (std::vector<std::uint8_t>{3, 6, 9, 12, 3, 6, 9, 12, 3}));
    EXPECT_EQ(output->LastPlayed(), (PlayedStep{1, 3, PortState::Written, 9}));
    EXPECT_EQ(output->StepsPlayed(), 9u);
    EXPECT_GE(wakeUps.load(), 1);
}

TEST_F(Playing, TheScheduleStartsAfreshOnlyWhenOpeningWaitedForTheDevice)
{
    struct Case { PortReady ready; int starts; };
    for (const auto& [ready, starts] : {Case{PortReady::Now, 1}, Case{PortReady::AfterWait, 2}}) {
        port->Opens(ready);
        Start();
        Step();
        EXPECT_EQ(timer->Starts(), starts) << (ready == PortReady::Now ? "ready at once: the schedule from ON holds"
                                                                       : "waited for: the schedule starts again after the wait");
        output.reset();
    }
}

TEST_F(Playing, PublishesWhatThePortMadeOfTheByte)
{
    Start(std::make_shared<RecordingPort>(PortState::Unavailable));
    Step();
    EXPECT_EQ(output->LastPlayed(), (PlayedStep{1, 3, PortState::Unavailable, 1}));
}

TEST_F(Playing, CountsEachTimeThePortStartsFailingWithItsLatestReason)
{
    Start();
    Step();
    EXPECT_EQ(output->Failures(), PortFailures{}) << "a working port has no failures";

    port->Answer(PortState::Unavailable, ENOENT);
    Step();
    EXPECT_EQ(output->Failures(), (PortFailures{1, ENOENT}));
    port->Answer(PortState::Unavailable, EACCES);
    Step();
    EXPECT_EQ(output->Failures(), (PortFailures{1, ENOENT})) << "still the same failure, however many steps it lasts";

    port->Answer(PortState::Written);
    Step();
    EXPECT_EQ(output->Failures(), (PortFailures{1, ENOENT})) << "recovering keeps the count";
    port->Answer(PortState::Unavailable, EBUSY);
    Step();
    EXPECT_EQ(output->Failures(), (PortFailures{2, EBUSY})) << "failing anew counts again, with the new reason";
}

TEST_F(Playing, EditsReachThePortFromTheNextStep)
{
    Start();
    Step();                                   // step 1
    table.SetCells(8, 2, "X");                // every kind of edit the window makes
    table.ChangeMarks(0x01, 1, 4, StepTable::MarkChange::Toggle);
    table.ByteToStep(0x40, 4);
    table.ChangeMarks(0x10, 3, 3, StepTable::MarkChange::Set);
    Step();
    Step();
    Step();
    Step();
    EXPECT_EQ(port->Bytes(), (std::vector<std::uint8_t>{3, 0x87, 0x18, 0x40, 2}));
    EXPECT_EQ(table.CheckInvariants(), "");
}

TEST_F(Playing, StopEndsTheThreadAtOnceAndNothingIsPlayedAfter)
{
    Start();
    Step();
    output->Stop();
    // The stop woke the thread, which had nothing left to do; left waiting, it would never finish.
    ASSERT_TRUE(output->WaitUntilFinished(std::chrono::seconds(20)));
    timer->Fire();
    pinned.reset();
    table.ByteToStep(0xFF, 2);  // the window owns the steps again
    EXPECT_EQ(port->Count(), 1u);
    EXPECT_EQ(output->LastPlayed().step, 1);
}

TEST_F(Playing, AnIntervalChangeRestartsTheSchedule)
{
    Start();
    EXPECT_EQ(timer->Starts(), 1);
    EXPECT_EQ(timer->Interval(), 5ms);
    output->SetInterval(250ms);
    ASSERT_TRUE(Eventually([&] { return timer->Starts() == 2; }));
    EXPECT_EQ(timer->Interval(), 250ms);
    Step();
    EXPECT_EQ(port->Bytes(), std::vector<std::uint8_t>{3}) << "the position is kept";
}

TEST_F(Playing, APortThatHangsHoldsUpTheThreadAloneAndNothingItUsesGoesAway)
{
    auto stuck = std::make_shared<BlockingPort>();
    Start(stuck);
    timer->Fire();
    ASSERT_TRUE(stuck->WaitUntilHeld());
    output->Stop();  // returns although the device does not
    EXPECT_FALSE(output->HasFinished());
    // The window goes: its steps and its handle on the thread.
    output.reset();
    pinned.reset();
    table = StepTable(2);
    stuck->Release();
    // The thread finishes on its own and lets go of the port last.
    ASSERT_TRUE(Eventually([&] { return stuck.use_count() == 1; }));
    EXPECT_EQ(stuck->Bytes(), std::vector<std::uint8_t>{3});
}

TEST_F(Playing, EditsRacingTheThreadOnlyEverShowWholeSteps)
{
    // Run under ThreadSanitizer this proves the sharing free of data races; here it also
    // checks that a byte read mid-edit is one the step held, before or after.
    Start();
    std::atomic<bool> done{false};
    std::thread firing([&] {
        while (!done.load())
            timer->Fire();
    });
    for (int i = 0; i < 20'000; ++i)
        table.ChangeMarks(0xF0, 1, 4, StepTable::MarkChange::Toggle);
    done.store(true);
    firing.join();
    output->Stop();
    for (const std::uint8_t value : port->Bytes()) {
        const std::uint8_t low = value & 0x0F;
        ASSERT_TRUE(low == 3 || low == 6 || low == 9 || low == 12) << int{value};
        ASSERT_TRUE((value & 0xF0) == 0 || (value & 0xF0) == 0xF0) << int{value};
    }
}
