#pragma once
// Why a port fails, and what to do about it, in the words `ravelon --list-ports`
// uses: the window and the terminal tell a failure during playback with the same
// advice as the port list, not with the system's bare error text. Advice is given
// only where it can help on this machine: a module to load only where the running
// kernel has it, a group to join only where that group may use the device.

#include "playback/PortAddress.h"

#include <string>

// Where the advice looks at the system (Linux). Tests point these at folders of their own.
struct AdviceFolders {
    std::string system = "/sys";
    // The running kernel's modules; "" for /lib/modules/ and the kernel's release.
    std::string modules;
};

// `device` is the file or name the port was opened through, `error` the system's code
// (errno, or GetLastError() on Windows).
std::string PortAdvice(const PortAddress& address, const std::string& device, int error, const AdviceFolders& folders = {});

// Whether the system sees this parallel port at all (Linux: the kernel lists it under
// class/parport); Windows answers by opening it, so there it is always true.
bool SystemSeesParallelPort(ParallelAddress port, const AdviceFolders& folders = {});
