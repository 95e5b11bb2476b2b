// The system's step timers, waited on for real. Only what does not depend on the
// machine's speed is asserted: that steps come, and that an interrupt wakes a wait
// once and goes before a step. When steps fall due is the schedule's, tested apart.
#include "playback/ConditionStepTimer.h"
#include "playback/TimerFdStepTimer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

template <typename Timer>
struct StepTimerTest : ::testing::Test {
    Timer timer;
};

using Timers = ::testing::Types<TimerFdStepTimer, ConditionStepTimer>;
TYPED_TEST_SUITE(StepTimerTest, Timers);

} // namespace

TYPED_TEST(StepTimerTest, StepsFallDueOneAfterAnother)
{
    this->timer.Start(1ms);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(this->timer.WaitForStep(), StepTimer::Wake::StepDue);
}

TYPED_TEST(StepTimerTest, AnInterruptWakesTheWaitOnceAndGoesBeforeADueStep)
{
    // Far from due: only the interrupt can end these waits.
    this->timer.Start(1000s);
    this->timer.Interrupt();
    this->timer.Interrupt();
    EXPECT_EQ(this->timer.WaitForStep(), StepTimer::Wake::Interrupted);
    std::thread other([this] {
        std::this_thread::sleep_for(5ms);
        this->timer.Interrupt();
    });
    EXPECT_EQ(this->timer.WaitForStep(), StepTimer::Wake::Interrupted);
    other.join();

    this->timer.Start(1ms);
    std::this_thread::sleep_for(20ms);
    this->timer.Interrupt();
    EXPECT_EQ(this->timer.WaitForStep(), StepTimer::Wake::Interrupted);
    EXPECT_EQ(this->timer.WaitForStep(), StepTimer::Wake::StepDue);
}
