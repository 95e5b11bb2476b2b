#pragma once
// Linux: a timerfd on the monotonic clock armed with an absolute first expiry and
// the interval, so the kernel keeps the schedule; an eventfd beside it wakes the
// wait for a stop or a new interval. However many expirations a read reports,
// one step is due.

#include "playback/StepTimer.h"

class TimerFdStepTimer final : public StepTimer {
public:
    TimerFdStepTimer();
    ~TimerFdStepTimer() override;
    TimerFdStepTimer(const TimerFdStepTimer&) = delete;
    TimerFdStepTimer& operator=(const TimerFdStepTimer&) = delete;

    // False when the system gave no timer or no eventfd, so another timer must serve.
    bool IsUsable() const { return timerFd_ >= 0 && wakeFd_ >= 0; }

    void Start(std::chrono::milliseconds interval) override;
    Wake WaitForStep() override;
    void Interrupt() override;

private:
    int timerFd_;
    int wakeFd_;
};
