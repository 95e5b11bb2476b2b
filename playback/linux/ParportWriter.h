#pragma once
// Linux: "LPTn" is the kernel's user-space parallel port /dev/parport(n-1).
// Each write opens the device without blocking, claims the port, sets the data
// lines, releases the port and closes the device.

#include "core/SystemHandle.h"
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
    // Opens the device without blocking, so one that does not answer cannot hold the
    // output thread in open; errno says why when it did not open.
    static SystemHandle Open(const std::string& path);

private:
    PortState Failed(int error);

    std::string path_;
    int lastError_ = 0;
};
