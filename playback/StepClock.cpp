/*
 * Picks the timerfd clock on Linux if it is usable, and PreciseTimerStepClock in every other case.
 */
#include "playback/StepClock.h"

#include "playback/PreciseTimerStepClock.h"
#if defined(__linux__)
#include "playback/TimerFdStepClock.h"
#endif

std::unique_ptr<StepClock> MakeSystemStepClock()
{
#if defined(__linux__)
    if (auto clock = std::make_unique<TimerFdStepClock>(); clock->IsUsable())
        return clock;
#endif
    return std::make_unique<PreciseTimerStepClock>();
}
