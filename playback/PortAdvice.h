#pragma once
// Why a port fails, and what to do about it, in the words `ravelon --list-ports`
// uses: the window and the terminal tell a failure during playback with the same
// advice as the port list, not with the system's bare error text.

#include "playback/PortAddress.h"

#include <string>
#include <string_view>

// `device` is the file or name the port was opened through, `error` the system's code
// (errno, or GetLastError() on Windows). On Linux, systemFolder is "/sys" in the
// program; tests point it at a folder of their own.
std::string PortAdvice(const PortAddress& address, const std::string& device, int error, std::string_view systemFolder = "/sys");
