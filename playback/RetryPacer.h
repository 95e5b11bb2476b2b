#pragma once
// Keeps a device that has gone (unplugged, hung up) from being opened again at
// every step: at most one attempt each period, so a 1 ms playback does not spend
// itself on a device that is not there.

#include <chrono>

class RetryPacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit RetryPacer(std::chrono::milliseconds period)
        : period_(period)
    {
    }

    // An attempt to reach the device failed at `now`.
    void Failed(Clock::time_point now) { nextTry_ = now + period_; }
    bool MayTry(Clock::time_point now) const { return now >= nextTry_; }

private:
    std::chrono::milliseconds period_;
    Clock::time_point nextTry_{};
};
