#pragma once
// The serial boards and FTDI chips a test says are plugged in; the port list looks
// for them on a worker thread while the test plugs and unplugs.

#include "playback/DevicePorts.h"

#include <mutex>
#include <vector>

class FakeDevices {
public:
    void Plug(std::vector<DevicePort> devices)
    {
        const std::lock_guard lock(mutex_);
        devices_ = std::move(devices);
    }
    std::vector<DevicePort> Present() const
    {
        const std::lock_guard lock(mutex_);
        return devices_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<DevicePort> devices_;
};
