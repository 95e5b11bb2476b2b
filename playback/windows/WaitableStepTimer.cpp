#include "playback/windows/WaitableStepTimer.h"

#include <mmsystem.h>

#include <algorithm>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

StepSchedule::Time Now()
{
    return std::chrono::steady_clock::now().time_since_epoch();
}

} // namespace

WaitableStepTimer::WaitableStepTimer(Precision wanted)
    : timer_(wanted == Precision::HighResolution
                 ? CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS)
                 : nullptr)
    , wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    if (!timer_.IsOpen()) {
        timer_ = SystemHandle(CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS));
        raisedTimerResolution_ = timer_.IsOpen() && timeBeginPeriod(1) == TIMERR_NOERROR;
    }
}

WaitableStepTimer::~WaitableStepTimer()
{
    if (raisedTimerResolution_)
        timeEndPeriod(1);
}

void WaitableStepTimer::Start(std::chrono::milliseconds interval)
{
    schedule_ = StepSchedule(Now(), interval);
    next_ = schedule_.Due(1);
}

void WaitableStepTimer::StartAt(std::chrono::nanoseconds due)
{
    schedule_ = StepSchedule::OneStepAt(due);
    next_ = due;
}

StepTimer::Wake WaitableStepTimer::WaitForStep()
{
    for (;;) {
        // A stop or a new interval goes before a step that is already due, as in the wait below.
        if (WaitForSingleObject(wake_.Get(), 0) == WAIT_OBJECT_0)
            return Wake::Interrupted;
        const auto now = Now();
        if (now >= next_) {
            next_ = schedule_.NextDueAfter(now);
            return Wake::StepDue;
        }
        // A negative due time is relative, in 100 ns units: the system clock may be changed
        // under an absolute one, the monotonic schedule cannot.
        LARGE_INTEGER due{};
        due.QuadPart = -std::max<LONGLONG>(1, static_cast<LONGLONG>((next_ - now).count() / 100));
        // Unset, the timer would never signal and only a stop could end the wait.
        if (!SetWaitableTimer(timer_.Get(), &due, 0, nullptr, nullptr, FALSE))
            return Wake::Failed;
        const HANDLE handles[] = {wake_.Get(), timer_.Get()};
        // The wake event comes first, so a stop goes before a step that fell due at the same moment.
        switch (WaitForMultipleObjects(2, handles, FALSE, INFINITE)) {
        case WAIT_OBJECT_0:
            return Wake::Interrupted;
        case WAIT_OBJECT_0 + 1:
            break;
        default:
            return Wake::Failed;
        }
    }
}

void WaitableStepTimer::Interrupt()
{
    SetEvent(wake_.Get());
}
