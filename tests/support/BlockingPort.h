#pragma once
// A port whose writes hang in the device until the test lets them through, like
// a printer port held by another driver or a device that never answers.

#include "playback/PortWriter.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class BlockingPort final : public PortWriter {
public:
    PortState Write(std::uint8_t value) override
    {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        --waiting_;
        bytes_.push_back(value);
        return PortState::Written;
    }

    // Until a write hangs in the device; false after `limit` (a hang of the test itself).
    bool WaitUntilHeld(std::chrono::seconds limit = std::chrono::seconds(20))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return waiting_ > 0; });
    }
    // Every write, now and later, goes through.
    void Release()
    {
        {
            const std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    std::vector<std::uint8_t> Bytes() const
    {
        const std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool released_ = false;
    std::vector<std::uint8_t> bytes_;
};
