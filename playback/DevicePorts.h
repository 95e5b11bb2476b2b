#pragma once
// The outputs other than the parallel ports: serial boards and FTDI chips in
// bit-bang mode. The port list shows each by a short name with its kind and the
// full description in its hint; playback opens it by its address.

#include "playback/PortProbe.h"
#include "playback/PortWriter.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct DevicePort {
    std::string name;         // "ttyACM0 serial", "FT245R A9XK2 bit-bang"
    std::string description;  // what the system tells of it: the device, maker, product, serial number
    std::string address;      // how playback reaches it: "serial:/dev/ttyACM0", "ftdi:s:0x0403:0x6001:A9XK2"
    std::string node;         // the device file it is opened through: "/dev/ttyACM0", "/dev/bus/usb/001/004"

    bool operator==(const DevicePort&) const = default;
};

// Serial ports first, then FTDI chips, each as the system lists them. Touches the
// devices only to read their descriptions; may take a moment where USB is slow.
std::vector<DevicePort> FindDevicePorts();

// Whether each device can be opened by this user, and if not, why and what to do about
// it, as `ravelon --list-ports` tells it. Looks at the device files only: opening a
// board's serial line would reset it.
std::vector<PortReport> ProbeDevicePorts(const std::vector<DevicePort>& devices);

// The writer for a device port's address; nothing for an address of another kind
// (a parallel port's name).
std::shared_ptr<PortWriter> MakeDevicePortWriter(std::string_view address);
