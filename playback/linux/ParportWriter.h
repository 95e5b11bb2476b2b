#pragma once
// Linux: "LPTn" is the kernel's user-space parallel port /dev/parport(n-1).
// Each write opens the device without blocking, claims the port, sets the data
// lines, releases the port and closes the device.

#include "playback/PortAddress.h"
#include "playback/PortWriter.h"

#include <string>
#include <string_view>

class ParportWriter final : public PortWriter {
public:
    // deviceFolder is "/dev" in the program; tests point it at a folder of their own.
    explicit ParportWriter(ParallelAddress port, std::string_view deviceFolder = "/dev");

    PortState Write(std::uint8_t value) override;
    int LastError() const override { return lastError_; }
    std::string Device() const override { return path_; }

    // "/dev/parport0" for LPT1.
    static std::string DevicePath(ParallelAddress port, std::string_view deviceFolder = "/dev");

private:
    PortState Failed(int error);

    std::string path_;
    int lastError_ = 0;
};
