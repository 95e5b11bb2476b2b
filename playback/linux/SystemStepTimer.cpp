/*
 * Prefers the timerfd timer and falls back to ConditionStepTimer when its descriptors could not be
 * made.
 */
#include "playback/ConditionStepTimer.h"
#include "playback/StepTimer.h"
#include "playback/linux/TimerFdStepTimer.h"

std::unique_ptr<StepTimer> MakeSystemStepTimer()
{
    if (auto timer = std::make_unique<TimerFdStepTimer>(); timer->IsUsable())
        return timer;
    return std::make_unique<ConditionStepTimer>();
}
