#pragma once
// The outputs other than the parallel ports: serial boards and FTDI chips in
// bit-bang mode. The port list shows each by a short name with its kind and the
// full description in its hint; playback opens it by its address.

#include "playback/PortWriter.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct DevicePort {
    std::string name;         // "ttyACM0 serial", "FT245R A9XK2 bit-bang"
    std::string description;  // what the system tells of it: the device, maker, product, serial number
    std::string address;      // how playback reaches it: "serial:/dev/ttyACM0", "ftdi:s:0x0403:0x6001:A9XK2"

    bool operator==(const DevicePort&) const = default;
};

// Serial ports first, then FTDI chips, each as the system lists them. Touches the
// devices only to read their descriptions; may take a moment where USB is slow.
std::vector<DevicePort> FindDevicePorts();

// The writer for a device port's address; nothing for an address of another kind
// (a parallel port's name).
std::shared_ptr<PortWriter> MakeDevicePortWriter(std::string_view address);
