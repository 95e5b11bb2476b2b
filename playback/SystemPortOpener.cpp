/*
 * Keeps its own copy of the sender, so callers pass only an address.
 */
#include "playback/SystemPortWriter.h"

std::function<std::shared_ptr<PortWriter>(const PortAddress&)> SystemPortOpener(E131Source sender)
{
    return [sender = std::move(sender)](const PortAddress& address) { return MakeSystemPortWriter(address, sender); };
}
