#pragma once
// The output thread passes through this gate to touch what the window owns (the
// step bytes, the window's wake-up), and the window closes it when playback
// stops. Once Close has returned, the thread is not inside and never enters
// again, so the window may change or destroy those things freely: a stop waits
// at most for a byte to be read or a wake-up to be posted, never for the device.
//
// Why it holds: Enter stores `inside_` and then loads `closed_`; Close stores
// `closed_` and then loads `inside_`. All four are sequentially consistent, so
// at least one side sees the other's store: either the thread sees the gate
// closed and stays out, or Close sees it inside and waits for Leave, whose
// store (release) makes everything done inside happen before Close returns.

#include <atomic>
#include <thread>

class StopGate {
public:
    // Output thread: true when inside (call Leave after), false when the gate is closed.
    bool Enter()
    {
        inside_.store(true, std::memory_order_seq_cst);
        if (closed_.load(std::memory_order_seq_cst)) {
            inside_.store(false, std::memory_order_seq_cst);
            return false;
        }
        return true;
    }
    void Leave() { inside_.store(false, std::memory_order_seq_cst); }

    // Window: closes the gate and waits until the thread is out of it.
    void Close()
    {
        closed_.store(true, std::memory_order_seq_cst);
        while (inside_.load(std::memory_order_seq_cst))
            std::this_thread::yield();
    }
    bool IsClosed() const { return closed_.load(std::memory_order_seq_cst); }

private:
    std::atomic<bool> inside_{false};
    std::atomic<bool> closed_{false};
};
