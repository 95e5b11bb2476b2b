#pragma once
// Passes every call on to a real writer and remembers each byte with what became
// of it, so a test can set what the device received against what was played.
// Written by the output thread, read by the test.

#include "playback/PortWriter.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class TeeingPort final : public PortWriter {
public:
    explicit TeeingPort(std::shared_ptr<PortWriter> device)
        : device_(std::move(device))
    {
    }

    PortReady Open(const std::function<bool()>& stopping) override { return device_->Open(stopping); }
    void Close() override { device_->Close(); }
    PortState Write(std::uint8_t value) override
    {
        const PortState state = device_->Write(value);
        const std::lock_guard lock(mutex_);
        writes_.emplace_back(value, state);
        return state;
    }
    int LastError() const override { return device_->LastError(); }
    std::string Device() const override { return device_->Device(); }

    std::vector<std::pair<std::uint8_t, PortState>> Writes() const
    {
        const std::lock_guard lock(mutex_);
        return writes_;
    }
    // The bytes the device took, in order.
    std::vector<std::uint8_t> Written() const
    {
        std::vector<std::uint8_t> bytes;
        for (const auto& [value, state] : Writes())
            if (state == PortState::Written)
                bytes.push_back(value);
        return bytes;
    }

private:
    const std::shared_ptr<PortWriter> device_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::uint8_t, PortState>> writes_;
};
