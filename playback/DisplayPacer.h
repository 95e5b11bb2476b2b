#pragma once
// Decides when the output thread wakes the window to show what it played: at
// most once a frame (about 60 times a second), and not again until the window
// has looked. So at 1 ms a step the window does frame-rate work, at 20 ms and
// more it shows every step, and a window busy elsewhere is not flooded: when it
// comes back it shows the latest step, never one that was not played.
//
// No step goes unseen for want of a wake-up: the thread publishes a step and then
// asks ShouldWake; the window calls Shown and then reads the latest step. All four
// are sequentially consistent, so either the window's read sees the step, or the
// thread's exchange sees the flag cleared and wakes it again.

#include <atomic>
#include <chrono>

class DisplayPacer {
public:
    static constexpr std::chrono::milliseconds kFrame{16};

    // Output thread, after a step played at `now`: whether to wake the window. Without
    // the frame rule (steps of a frame or longer), only a window yet to look is spared.
    bool ShouldWake(std::chrono::nanoseconds now, bool frameRule = true)
    {
        if (frameRule && now - lastWake_ < kFrame)
            return false;
        if (waiting_.exchange(true, std::memory_order_seq_cst))
            return false;
        lastWake_ = now;
        return true;
    }
    // Window: it has looked at the latest step; the next one may wake it again.
    void Shown() { waiting_.store(false, std::memory_order_seq_cst); }

private:
    // A wake-up is on its way and the window has not looked yet.
    std::atomic<bool> waiting_{false};
    // The output thread's own.
    std::chrono::nanoseconds lastWake_{std::chrono::nanoseconds::min() / 2};
};
