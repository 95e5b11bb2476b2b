#pragma once
// Plays the steps in a loop. Each tick outputs the current step to the port,
// shows it on the lamps and the grid, then moves on, wrapping to step 1 after
// the last one; the grid follows by scrolling.
//
// The player holds only the position and the clock; everything it shows or
// writes goes through its host (the window), so a tick can be tested without
// a window and without waiting.

#include "core/StepTable.h"
#include "playback/PlayerHost.h"
#include "playback/StepClock.h"

#include <functional>
#include <memory>

class Player {
public:
    static constexpr int kMinInterval = 1;
    static constexpr int kMaxInterval = 1000;

    Player(const StepTable& table, PlayerHost& host, std::unique_ptr<StepClock> clock);

    // The row the next tick outputs; 1 after every start and stop.
    int CurrentStep() const { return currentStep_; }
    bool IsRunning() const { return clock_->IsActive(); }
    int Interval() const { return interval_; }

    // The first tick follows one interval after the start; nothing is output at once.
    void Start();
    void Stop();
    // Clamped to 1..1000 ms; while running the schedule starts again from now.
    void SetInterval(int milliseconds);

    void Tick();
    // What the clock runs at each tick; Tick unless the host wants to see the tick first.
    void OnTick(std::function<void()> tick);

private:
    const StepTable& table_;
    PlayerHost& host_;
    std::unique_ptr<StepClock> clock_;
    int currentStep_ = 1;
    int interval_ = 100;
};
