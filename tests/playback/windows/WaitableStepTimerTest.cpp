/*
 * Runs two shared typed test suites against WaitableStepTimer, once for each of two precisions.
 */
#include "../StepTimerTests.h"

#include "playback/windows/WaitableStepTimer.h"

namespace {

// Typed suites vary by type, so each precision is wrapped in a type of its own.
template <WaitableStepTimer::Precision precision>
struct WaitableTimer {
    static std::unique_ptr<StepTimer> Make()
    {
        auto timer = std::make_unique<WaitableStepTimer>(precision);
        // EXPECT, because the fatal ASSERT macros need a function that returns void.
        EXPECT_TRUE(timer->IsUsable());
        if (precision == WaitableStepTimer::Precision::RaisedSystemTimer) {
            EXPECT_TRUE(timer->RaisedSystemTimer()) << "the fallback raises the system timer to 1 ms";
        }
        return timer;
    }
};
using WaitableTimers = ::testing::Types<WaitableTimer<WaitableStepTimer::Precision::HighResolution>,
                                        WaitableTimer<WaitableStepTimer::Precision::RaisedSystemTimer>>;

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Waitable, StepTimerTest, WaitableTimers);
INSTANTIATE_TYPED_TEST_SUITE_P(Waitable, PlayingOnTheClock, WaitableTimers);
