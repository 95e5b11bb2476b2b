#pragma once
// A port that remembers every byte written to it and when, and answers each write
// with the state the test chose, which the test may change while it plays. Written
// by the output thread, read by the test.

#include "playback/PortWriter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class RecordingPort final : public PortWriter {
public:
    using Clock = std::chrono::steady_clock;

    explicit RecordingPort(PortState answer = PortState::Written, int error = 0)
    {
        Answer(answer, error);
    }

    // From the next write on, the port answers `answer`, and fails with `error` when Unavailable.
    void Answer(PortState answer, int error = 0)
    {
        error_.store(error);
        answer_.store(answer);
    }

    // What Open answers from the next run on.
    void Opens(PortReady ready) { ready_.store(ready); }

    // Room for this many writes, so recording allocates nothing while a benchmark runs.
    void Reserve(std::size_t writes)
    {
        const std::lock_guard lock(mutex_);
        bytes_.reserve(writes);
        stamps_.reserve(writes);
    }

    PortReady Open(const std::function<bool()>&) override { return ready_.load(); }
    PortState Write(std::uint8_t value) override
    {
        const auto now = Clock::now();
        {
            const std::lock_guard lock(mutex_);
            bytes_.push_back(value);
            stamps_.push_back(now);
        }
        written_.notify_all();
        return answer_.load();
    }
    int LastError() const override { return error_.load(); }
    std::string Device() const override { return "/dev/recorded"; }

    std::vector<std::uint8_t> Bytes() const
    {
        const std::lock_guard lock(mutex_);
        return bytes_;
    }
    std::vector<Clock::time_point> Stamps() const
    {
        const std::lock_guard lock(mutex_);
        return stamps_;
    }
    std::size_t Count() const
    {
        const std::lock_guard lock(mutex_);
        return bytes_.size();
    }
    // Until `count` bytes were written; false if that took longer than `limit` (a hang, not a timing).
    bool WaitForWrites(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(20)) const
    {
        std::unique_lock lock(mutex_);
        return written_.wait_for(lock, limit, [&] { return bytes_.size() >= count; });
    }

private:
    std::atomic<PortState> answer_{PortState::Written};
    std::atomic<PortReady> ready_{PortReady::Now};
    std::atomic<int> error_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable written_;
    std::vector<std::uint8_t> bytes_;
    std::vector<Clock::time_point> stamps_;
};
