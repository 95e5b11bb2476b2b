#pragma once
// Linux: "LPTn" is the kernel's user-space parallel port /dev/parport(n-1).
// Each write opens the device without blocking, claims the port, sets the data
// lines, releases the port and closes the device.

#include "playback/PortWriter.h"

#include <optional>
#include <string>
#include <string_view>

class ParportWriter final : public PortWriter {
public:
    // deviceFolder is "/dev" in the program; tests point it at a folder of their own.
    explicit ParportWriter(std::string_view portName, std::string_view deviceFolder = "/dev");

    PortState Write(std::uint8_t value) override;
    int LastError() const override { return lastError_; }
    std::string Device() const override { return path_.value_or(std::string()); }

    // "/dev/parport0" for "LPT1"; nothing for a name that is not LPT followed by a port number.
    static std::optional<std::string> DevicePath(std::string_view portName, std::string_view deviceFolder = "/dev");

private:
    PortState Failed(int error);

    std::optional<std::string> path_;
    int lastError_ = 0;
};
