#pragma once
// Windows: a high-resolution waitable timer set for each due time of the
// schedule, and an event beside it that wakes the wait for a stop or a new
// interval. Where the system refuses a high-resolution timer (before Windows 10
// 1803), a plain waitable timer serves, with the system timer raised to 1 ms.

#include "playback/StepSchedule.h"
#include "playback/StepTimer.h"

#include <windows.h>

class WaitableStepTimer final : public StepTimer {
public:
    WaitableStepTimer();
    ~WaitableStepTimer() override;
    WaitableStepTimer(const WaitableStepTimer&) = delete;
    WaitableStepTimer& operator=(const WaitableStepTimer&) = delete;

    bool IsUsable() const { return timer_ != nullptr && wake_ != nullptr; }

    void Start(std::chrono::milliseconds interval) override;
    Wake WaitForStep() override;
    void Interrupt() override;

private:
    HANDLE timer_ = nullptr;
    HANDLE wake_ = nullptr;
    bool raisedTimerResolution_ = false;
    // The output thread's own.
    StepSchedule schedule_;
    StepSchedule::Time next_{};
};
