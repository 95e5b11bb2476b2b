#pragma once
// The writer for the port the user chose, on the system this program was built for.

#include "playback/PortAddress.h"
#include "playback/PortWriter.h"

#include <memory>

// Shared, because a thread held up in the device keeps using it after the window has
// moved on.
std::shared_ptr<PortWriter> MakeSystemPortWriter(const PortAddress& address);
