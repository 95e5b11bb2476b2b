#include "playback/StepClock.h"

#if defined(__linux__)
#include "playback/TimerFdStepClock.h"
#else
#include "playback/PreciseTimerStepClock.h"
#endif

std::unique_ptr<StepClock> MakeSystemStepClock()
{
#if defined(__linux__)
    return std::make_unique<TimerFdStepClock>();
#else
    return std::make_unique<PreciseTimerStepClock>();
#endif
}
