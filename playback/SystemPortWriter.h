#pragma once
// The writer for the port the user chose, on the system this program was built for.

#include "playback/E131Packet.h"
#include "playback/PortAddress.h"
#include "playback/PortWriter.h"

#include <functional>
#include <memory>

// Shared, because a thread held up in the device keeps using it after the window has
// moved on. A network output sends as `sender` (the installation's CID and name).
std::shared_ptr<PortWriter> MakeSystemPortWriter(const PortAddress& address, const E131Source& sender);

// MakeSystemPortWriter for one sender, as the window opens ports.
std::function<std::shared_ptr<PortWriter>(const PortAddress&)> SystemPortOpener(E131Source sender);
