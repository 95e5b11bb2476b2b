#include "playback/DevicePorts.h"

#include "playback/SerialPorts.h"

#include <filesystem>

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
        report.usable = std::filesystem::exists(device.node, missing) || std::holds_alternative<SerialAddress>(device.address);
        reports.push_back(std::move(report));
    }
    return reports;
}

std::vector<PortReport> WithheldDevicePorts()
{
    // Windows offers every COM port it lists.
    return {};
}
