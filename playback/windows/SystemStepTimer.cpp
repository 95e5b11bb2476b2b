/*
 * Prefers the waitable timer, and takes the condition timer where the first reports itself
 * unusable.
 */
#include "playback/ConditionStepTimer.h"
#include "playback/StepTimer.h"
#include "playback/windows/WaitableStepTimer.h"

std::unique_ptr<StepTimer> MakeSystemStepTimer()
{
    if (auto timer = std::make_unique<WaitableStepTimer>(); timer->IsUsable())
        return timer;
    return std::make_unique<ConditionStepTimer>();
}
