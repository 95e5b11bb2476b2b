#pragma once
// Linux: a timerfd on the monotonic clock armed with an absolute first expiry and
// the interval, so the kernel keeps the schedule; an eventfd beside it wakes the
// wait for a stop or a new interval. However many expirations a read reports,
// one step is due.

#include "core/SystemHandle.h"
#include "playback/StepTimer.h"

class TimerFdStepTimer final : public StepTimer {
public:
    TimerFdStepTimer();

    // False when the system gave no timer or no eventfd, so another timer must serve.
    bool IsUsable() const { return timer_.IsOpen() && wake_.IsOpen(); }

    void Start(std::chrono::milliseconds interval) override;
    void StartAt(std::chrono::nanoseconds due) override;
    Wake WaitForStep() override;
    void Interrupt() override;

private:
    SystemHandle timer_;
    SystemHandle wake_;
};
