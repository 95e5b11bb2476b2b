#include "playback/DevicePorts.h"

#include "core/SystemError.h"
#include "playback/SerialPorts.h"
#include "playback/linux/FtdiPorts.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

std::vector<DevicePort> FindDevicePorts()
{
    std::vector<DevicePort> ports = FindSerialPorts();
    for (DevicePort& chip : FindFtdiPorts())
        ports.push_back(std::move(chip));
    return ports;
}

std::vector<PortReport> ProbeDevicePorts(const std::vector<DevicePort>& devices)
{
    std::vector<PortReport> reports;
    for (const DevicePort& device : devices) {
        PortReport report;
        report.port = device.name;
        report.device = device.node;
        std::error_code missing;
        const bool present = std::filesystem::exists(device.node, missing);
        report.usable = present && ::access(device.node.c_str(), R_OK | W_OK) == 0;
        if (!report.usable) {
            report.reason = SystemErrorText(present ? errno : ENOENT);
            if (present)
                report.reason += std::holds_alternative<SerialAddress>(device.address) ? ": add yourself to the group of the device (dialout) and log in again"
                                                                     : ": install the udev rule that comes with the program (see README)";
        }
        reports.push_back(std::move(report));
    }
    return reports;
}
