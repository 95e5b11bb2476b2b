/*
 * Makes the writer that matches a port address. std::visit calls the WriterFor overload for the
 * address type held, so a new address type without an overload does not compile.
 */
#include "playback/SystemPortWriter.h"

#include "playback/NetworkWriter.h"
#include "playback/SerialWriter.h"
#include "playback/linux/FtdiWriter.h"
#include "playback/linux/ParportWriter.h"

namespace {

struct WriterFor {
    // A reference is enough for the visit itself; only the network writer is given it.
    const E131Source& sender;

    std::shared_ptr<PortWriter> operator()(const ParallelAddress& port) const { return std::make_shared<ParportWriter>(port); }
    std::shared_ptr<PortWriter> operator()(const SerialAddress& port) const { return std::make_shared<SerialWriter>(port.device); }
    std::shared_ptr<PortWriter> operator()(const FtdiAddress& port) const { return std::make_shared<FtdiWriter>(port.chip); }
    std::shared_ptr<PortWriter> operator()(const NetworkAddress& output) const { return std::make_shared<NetworkWriter>(output, sender); }
};

} // namespace

std::shared_ptr<PortWriter> MakeSystemPortWriter(const PortAddress& address, const E131Source& sender)
{
    return std::visit(WriterFor{sender}, address);
}
