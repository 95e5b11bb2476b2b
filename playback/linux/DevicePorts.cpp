/*
 * Gathers serial ports and FTDI chips into one list, then turns such a list into reports, one per
 * device and in the same order, that say whether this process may read and write the node. Serial
 * ports that serve as kernel consoles get reports of their own, marked as such and not probed.
 */
#include "playback/DevicePorts.h"

#include "playback/PortAdvice.h"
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
        // access() runs only when the node exists, so only then is errno its reason; a missing
        // node gets ENOENT instead of a stale value.
        if (!report.usable)
            report.reason = PortAdvice(device.address, device.node, present ? errno : ENOENT);
        reports.push_back(std::move(report));
    }
    return reports;
}

std::vector<PortReport> WithheldDevicePorts()
{
    std::vector<PortReport> reports;
    for (const DevicePort& console : FindConsoleSerialPorts()) {
        PortReport report;
        report.port = console.name;
        report.device = console.node;
        report.kernelConsole = true;
        reports.push_back(std::move(report));
    }
    return reports;
}
