#pragma once
// The serial ports present: USB boards and adapters (ttyACM, ttyUSB), and built-in
// ports that have a UART behind them.

#include "playback/DevicePort.h"

#include <string>
#include <vector>

struct SerialFolders {
    // Linux: the kernel's list of terminals and the folder of their device nodes;
    // tests point them at trees of their own. Windows reads the registry instead.
    std::string ttyClass = "/sys/class/tty";
    std::string devices = "/dev";
};

std::vector<DevicePort> FindSerialPorts(const SerialFolders& folders = {});
