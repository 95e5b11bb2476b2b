#pragma once
// What every step timer must do, waited on for real, alone and driving the output
// thread. Only what does not depend on the machine's speed is asserted (under Wine
// above all, whose timers keep no promise about durations): that steps come, in
// order, that an interrupt wakes a wait once and goes before a step, that a stop
// ends the playing. When steps fall due is the schedule's, tested apart.
//
// Typed test suites: each system's tests run them on its own timers, StepTimerTest
// on the condition variable every system has. A timer type gives
// `static std::unique_ptr<StepTimer> Make()`.

#include "core/PinnedSteps.h"
#include "core/StepTable.h"
#include "playback/OutputThread.h"
#include "support/RecordingPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

template <typename Kind>
struct StepTimerTest : ::testing::Test {
    std::unique_ptr<StepTimer> timer = Kind::Make();
};
TYPED_TEST_SUITE_P(StepTimerTest);

// The output thread on a real timer, playing four steps to a recording port.
template <typename Kind>
struct PlayingOnTheClock : ::testing::Test {
    PlayingOnTheClock()
        : table(5)
    {
        for (int s = 1; s <= 4; ++s)
            table.ByteToStep(s, s);
        output = std::make_unique<OutputThread>(OutputThread::Setup{pinned.emplace(table).Bytes(), port, Kind::Make(), 1ms, {}});
    }
    ~PlayingOnTheClock() override
    {
        output.reset();
        pinned.reset();
    }

    // Whether every byte written so far is the step after the one before: 1, 2, 3, 4, 1, ...
    static bool InStepOrder(const std::vector<std::uint8_t>& bytes)
    {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != i % 4 + 1)
                return false;
        return true;
    }

    StepTable table;
    // Held while the output thread may read the steps; goes before the table.
    std::optional<PinnedSteps> pinned;
    std::shared_ptr<RecordingPort> port = std::make_shared<RecordingPort>();
    std::unique_ptr<OutputThread> output;
};
TYPED_TEST_SUITE_P(PlayingOnTheClock);

TYPED_TEST_P(StepTimerTest, StepsFallDueOneAfterAnother)
{
    this->timer->Start(1ms);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(this->timer->WaitForStep(), StepTimer::Wake::StepDue);
}

TYPED_TEST_P(StepTimerTest, AnInterruptWakesTheWaitOnceAndGoesBeforeADueStep)
{
    // Far from due: only the interrupt can end these waits.
    this->timer->Start(1000s);
    this->timer->Interrupt();
    this->timer->Interrupt();
    EXPECT_EQ(this->timer->WaitForStep(), StepTimer::Wake::Interrupted);
    std::thread other([this] {
        std::this_thread::sleep_for(5ms);
        this->timer->Interrupt();
    });
    EXPECT_EQ(this->timer->WaitForStep(), StepTimer::Wake::Interrupted);
    other.join();

    this->timer->Start(1ms);
    std::this_thread::sleep_for(20ms);
    this->timer->Interrupt();
    EXPECT_EQ(this->timer->WaitForStep(), StepTimer::Wake::Interrupted);
    EXPECT_EQ(this->timer->WaitForStep(), StepTimer::Wake::StepDue);
}

TYPED_TEST_P(PlayingOnTheClock, PlaysTheStepsInOrderAcrossAnIntervalChangeAndStops)
{
    ASSERT_TRUE(this->port->WaitForWrites(10));
    this->output->SetInterval(2ms);
    const std::size_t beforeChange = this->port->Count();
    ASSERT_TRUE(this->port->WaitForWrites(beforeChange + 10)) << "steps go on at the new interval";
    this->output->Stop();
    ASSERT_TRUE(this->output->WaitUntilFinished(std::chrono::seconds(20)));

    const auto played = this->port->Bytes();
    EXPECT_TRUE(this->InStepOrder(played)) << "a late wake-up skips due times, never steps";
    EXPECT_EQ(this->output->StepsPlayed(), played.size());
    EXPECT_EQ(this->output->LastPlayed().step, static_cast<int>((played.size() - 1) % 4 + 1));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(this->port->Count(), played.size()) << "nothing is played after a stop";
}

REGISTER_TYPED_TEST_SUITE_P(StepTimerTest, StepsFallDueOneAfterAnother, AnInterruptWakesTheWaitOnceAndGoesBeforeADueStep);
REGISTER_TYPED_TEST_SUITE_P(PlayingOnTheClock, PlaysTheStepsInOrderAcrossAnIntervalChangeAndStops);
