/*
 * Reuses one network writer across runs; address_ has meaning only while writer_ is set, so the
 * two are stored together.
 */
#include "window/HeldNetworkOutput.h"

std::shared_ptr<PortWriter> HeldNetworkOutput::WriterFor(const PortAddress& address, const PortOpener& open)
{
    if (Holds(address))
        return writer_;
    // This share goes before the new writer is opened, and nothing stays held when a port of
    // another kind follows.
    writer_.reset();
    std::shared_ptr<PortWriter> writer = open(address);
    if (const auto* network = std::get_if<NetworkAddress>(&address)) {
        writer_ = writer;
        address_ = *network;
    }
    return writer;
}

std::shared_ptr<PortWriter> HeldNetworkOutput::SameStream(const NetworkAddress& output) const
{
    const bool same = Holding() && address_.protocol == output.protocol && address_.host == output.host
                   && address_.port == output.port && address_.universe == output.universe;
    return same ? writer_ : nullptr;
}
