#pragma once
// Linux: a timerfd on the monotonic clock, armed with an absolute first expiry
// and the interval, so the kernel keeps the schedule; a QSocketNotifier hands
// its expirations to the GUI thread. However many expirations a read reports,
// one step is played.

#include "playback/StepClock.h"

#include <QSocketNotifier>

#include <memory>

class TimerFdStepClock final : public StepClock {
public:
    TimerFdStepClock();
    ~TimerFdStepClock() override;
    TimerFdStepClock(const TimerFdStepClock&) = delete;
    TimerFdStepClock& operator=(const TimerFdStepClock&) = delete;

    void Start(int intervalMs) override;
    void Stop() override;
    bool IsActive() const override { return active_; }
    // False when the system gave no timer, so another clock must serve.
    bool IsUsable() const { return fd_ >= 0; }

private:
    void Expired();

    int fd_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool active_ = false;
};
