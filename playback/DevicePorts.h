#pragma once
// The serial boards and FTDI chips present, and whether they can be used.

#include "playback/DevicePort.h"
#include "playback/PortProbe.h"

#include <vector>

// Serial ports first, then FTDI chips, each as the system lists them. Touches the
// devices only to read their descriptions; may take a moment where USB is slow.
std::vector<DevicePort> FindDevicePorts();

// Whether each device can be opened by this user, and if not, why and what to do about
// it, as `ravelon --list-ports` tells it. Looks at the device files only: opening a
// board's serial line would reset it.
std::vector<PortReport> ProbeDevicePorts(const std::vector<DevicePort>& devices);

// The devices present that are listed but never offered, each with why: on Linux, a
// serial port that is the kernel's console. Never usable.
std::vector<PortReport> WithheldDevicePorts();
