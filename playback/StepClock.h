#pragma once
// Paces playback: step k is due at start + k x interval, so the steps never
// drift however long the sequence plays. A tick that comes late plays one step
// and the schedule goes on from there; the steps it missed are not made up in
// a burst. Changing the interval while running restarts the schedule.

#include <functional>
#include <memory>

class StepClock {
public:
    virtual ~StepClock() = default;

    void OnTick(std::function<void()> tick) { tick_ = std::move(tick); }

    // The first tick comes one interval after the start.
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;

protected:
    void Fire()
    {
        if (tick_)
            tick_();
    }

private:
    std::function<void()> tick_;
};

// The most precise clock this system offers.
std::unique_ptr<StepClock> MakeSystemStepClock();
