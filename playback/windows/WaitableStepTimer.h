#pragma once
// Windows: a high-resolution waitable timer set for each due time of the
// schedule, and an event beside it that wakes the wait for a stop or a new
// interval. Where the system refuses a high-resolution timer (before Windows 10
// 1803), a plain waitable timer serves, with the system timer raised to 1 ms.

#include "core/SystemHandle.h"
#include "playback/StepSchedule.h"
#include "playback/StepTimer.h"

#include <windows.h>

class WaitableStepTimer final : public StepTimer {
public:
    enum class Precision {
        HighResolution,     // where the system offers it; else as RaisedSystemTimer
        RaisedSystemTimer,  // a plain timer, the system timer raised to 1 ms
    };

    // Tests ask for RaisedSystemTimer: Wine takes the high-resolution flag and ignores
    // it, so the older systems' way would never run there otherwise.
    explicit WaitableStepTimer(Precision wanted = Precision::HighResolution);
    ~WaitableStepTimer() override;
    WaitableStepTimer(const WaitableStepTimer&) = delete;
    WaitableStepTimer& operator=(const WaitableStepTimer&) = delete;

    bool IsUsable() const { return timer_.IsOpen() && wake_.IsOpen(); }
    // Whether this timer raised the system timer to 1 ms (and lowers it again when it goes).
    bool RaisedSystemTimer() const { return raisedTimerResolution_; }

    void Start(std::chrono::milliseconds interval) override;
    void StartAt(std::chrono::nanoseconds due) override;
    Wake WaitForStep() override;
    void Interrupt() override;

private:
    SystemHandle timer_;
    SystemHandle wake_;
    bool raisedTimerResolution_ = false;
    // The output thread's own.
    StepSchedule schedule_;
    StepSchedule::Time next_{};
};
