#pragma once
// What the output thread waits on between steps: the schedule of StepSchedule,
// kept by the system's most precise timer, and a way for the window to wake the
// thread at once (to stop, or to change the interval).
//
// Start and WaitForStep belong to the output thread; Interrupt may come from any thread.

#include <chrono>
#include <memory>

class StepTimer {
public:
    // Failed: the system will not wait any more; waiting again would only spin.
    enum class Wake { StepDue, Interrupted, Failed };

    virtual ~StepTimer() = default;

    // Starts the schedule afresh: the first step falls due one interval from now.
    virtual void Start(std::chrono::milliseconds interval) = 0;
    // One step, due at `due` on the monotonic clock (steady_clock's epoch), whenever the
    // caller wants it rather than on a fixed interval: a song's steps follow the song's
    // clock. The caller arms each step anew; one already past falls due at once.
    virtual void StartAt(std::chrono::nanoseconds due) = 0;
    // Blocks until the next step falls due, or until Interrupt. However late it
    // returns, it is one step that is due: the ones missed meanwhile are skipped.
    virtual Wake WaitForStep() = 0;
    // The wait under way, or else the next one, returns Interrupted; once, however
    // often it was called.
    virtual void Interrupt() = 0;
};

// Linux: an absolute timerfd woken by an eventfd. Windows: a high-resolution
// waitable timer. Where the system refuses those: a condition variable.
std::unique_ptr<StepTimer> MakeSystemStepTimer();
