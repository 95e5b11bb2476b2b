#include "playback/DevicePorts.h"

#include "playback/SerialPorts.h"
#include "playback/SerialWriter.h"

#include <filesystem>

namespace {

constexpr std::string_view kSerial = "serial:";

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

// FTDI bit-bang on Windows would need FTDI's own driver: serial ports only.
std::vector<DevicePort> FindDevicePorts()
{
    return FindSerialPorts();
}

std::vector<PortReport> ProbeDevicePorts(const std::vector<DevicePort>& devices)
{
    std::vector<PortReport> reports;
    for (const DevicePort& device : devices) {
        PortReport report;
        report.port = device.name;
        report.device = device.node;
        std::error_code missing;
        // Windows tells whether a port may be used only by opening it.
        report.usable = std::filesystem::exists(device.node, missing) || StartsWith(device.address, kSerial);
        reports.push_back(std::move(report));
    }
    return reports;
}

std::shared_ptr<PortWriter> MakeDevicePortWriter(std::string_view address)
{
    if (StartsWith(address, kSerial))
        return std::make_shared<SerialWriter>(std::string(address.substr(kSerial.size())));
    return nullptr;
}
