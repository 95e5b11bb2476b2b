#pragma once
// The serial ports present: USB boards and adapters (ttyACM, ttyUSB), and built-in
// ports that have a UART behind them. A port the kernel uses as its console is never
// offered: playing to it would write a byte a step into the console.

#include "playback/DevicePort.h"

#include <string>
#include <vector>

struct SerialFolders {
    // Linux: the kernel's list of terminals and the folder of their device nodes;
    // tests point them at trees of their own. Windows reads the registry instead.
    std::string ttyClass = "/sys/class/tty";
    std::string devices = "/dev";
    // Where the kernel names its consoles: each line of /proc/consoles starts with one;
    // class/tty/console/active names those in use, also where /proc is not mounted.
    std::string consoles = "/proc/consoles";
    std::string activeConsoles = "/sys/class/tty/console/active";
};

// The ports that can be offered: all but the kernel's consoles.
std::vector<DevicePort> FindSerialPorts(const SerialFolders& folders = {});
// The ports that are the kernel's consoles, which FindSerialPorts leaves out (Linux).
std::vector<DevicePort> FindConsoleSerialPorts(const SerialFolders& folders = {});
