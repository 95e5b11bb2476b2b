/*
 * Runs the shared typed suites on ConditionStepTimer, both alone and driving the output thread,
 * through one factory type.
 */
#include "StepTimerTests.h"

#include "playback/ConditionStepTimer.h"

namespace {

struct ConditionTimer {
    static std::unique_ptr<StepTimer> Make() { return std::make_unique<ConditionStepTimer>(); }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Condition, StepTimerTest, ConditionTimer);
INSTANTIATE_TYPED_TEST_SUITE_P(Condition, PlayingOnTheClock, ConditionTimer);
