#pragma once
// The writer for the port the user chose, on the system this program was built for.

#include "playback/PortWriter.h"

#include <memory>
#include <string_view>

// For a parallel port named as the user chose it ("LPT1", "LPT2", "LPT3"), or a device
// port's address (see DevicePorts). Shared, because a thread held up in the device
// keeps using it after the window has moved on.
std::shared_ptr<PortWriter> MakeSystemPortWriter(std::string_view portName);
