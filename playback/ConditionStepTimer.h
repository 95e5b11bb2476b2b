#pragma once
// The portable step timer: a condition variable waiting until the next due time
// on steady_clock. Used where the system offers nothing better.

#include "playback/StepSchedule.h"
#include "playback/StepTimer.h"

#include <condition_variable>
#include <mutex>

class ConditionStepTimer final : public StepTimer {
public:
    void Start(std::chrono::milliseconds interval) override;
    void StartAt(std::chrono::nanoseconds due) override;
    Wake WaitForStep() override;
    void Interrupt() override;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    // All three guarded by mutex_.
    bool interrupted_ = false;
    StepSchedule schedule_;
    StepSchedule::Time next_{};
};
