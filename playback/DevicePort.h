#pragma once
// An output other than the parallel ports, as the system lists it: a serial board or
// an FTDI chip in bit-bang mode. The port list shows it by a short name with its
// kind and the full description in its hint; playback opens it by its address.

#include "playback/PortAddress.h"

#include <string>

struct DevicePort {
    std::string name;         // "ttyACM0 serial", "FT245R A9XK2 bit-bang"
    std::string description;  // what the system tells of it: the device, maker, product, serial number
    PortAddress address;      // how playback reaches it
    std::string node;         // the device file it is opened through: "/dev/ttyACM0", "/dev/bus/usb/001/004"

    bool operator==(const DevicePort&) const = default;
};
