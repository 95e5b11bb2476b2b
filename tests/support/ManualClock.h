#pragma once
// A step clock that ticks only when the test says so.

#include "playback/StepClock.h"

class ManualClock final : public StepClock {
public:
    void Start(int intervalMs) override
    {
        active = true;
        interval = intervalMs;
        ++starts;
    }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }
    // Ticks like the real clock does: only while running.
    void Tick()
    {
        if (active)
            Fire();
    }

    bool active = false;
    int interval = 0;
    int starts = 0;
};
