#pragma once
// Whether each parallel port can be used right now, and if not, why and what to
// do about it: what `ravelon --list-ports` tells the user.

#include "playback/PortAddress.h"
#include "playback/PortAdvice.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct PortReport {
    std::string port;    // "LPT1"
    std::string device;  // "/dev/parport0"; the port's own name where the system takes that
    bool usable = false;
    std::string reason;  // why not, and what to do about it; empty when usable
    // A parallel port the system does not know at all (no hardware, or none it found).
    bool absent = false;
    // A serial port the kernel writes its own messages to: listed, never offered.
    bool kernelConsole = false;
};

// Looks at one port as its writer would use it. May block in the device: a port held
// by another driver keeps the claim waiting. On Linux, deviceFolder is "/dev" in the
// program; tests point it and the advice's folders at folders of their own.
PortReport ProbePort(ParallelAddress port, std::string_view deviceFolder = "/dev", const AdviceFolders& folders = {});
// The device a parallel port maps to on this system.
std::string PortDevice(ParallelAddress port);

// Runs `probe` on a thread of its own and waits at most `patience` for it. A probe that
// takes longer is left to finish alone, and the report says the device did not answer.
PortReport ProbeWithPatience(std::string_view portName, std::string_view device, std::function<PortReport()> probe,
                             std::chrono::milliseconds patience);

// Each of kParallelPorts, probed with half a second's patience.
std::vector<PortReport> ProbeParallelPorts();
