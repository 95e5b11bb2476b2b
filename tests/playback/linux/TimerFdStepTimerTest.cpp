/*
 * Runs the shared typed step-timer suites against TimerFdStepTimer, through a factory that also
 * expects each timer it makes to be usable.
 */
#include "../StepTimerTests.h"

#include "playback/linux/TimerFdStepTimer.h"

namespace {

struct TimerFdTimer {
    static std::unique_ptr<StepTimer> Make()
    {
        auto timer = std::make_unique<TimerFdStepTimer>();
        EXPECT_TRUE(timer->IsUsable());
        return timer;
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(TimerFd, StepTimerTest, TimerFdTimer);
INSTANTIATE_TYPED_TEST_SUITE_P(TimerFd, PlayingOnTheClock, TimerFdTimer);
