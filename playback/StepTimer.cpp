/*
 * Tries the system's own timer first, where there is one, and falls back to the condition variable
 * timer when that one is not usable.
 */
#include "playback/StepTimer.h"

#include "playback/ConditionStepTimer.h"
#if defined(__linux__)
#include "playback/TimerFdStepTimer.h"
#elif defined(_WIN32)
#include "playback/WaitableStepTimer.h"
#endif

std::unique_ptr<StepTimer> MakeSystemStepTimer()
{
#if defined(__linux__)
    if (auto timer = std::make_unique<TimerFdStepTimer>(); timer->IsUsable())
        return timer;
#elif defined(_WIN32)
    if (auto timer = std::make_unique<WaitableStepTimer>(); timer->IsUsable())
        return timer;
#endif
    return std::make_unique<ConditionStepTimer>();
}
