#include "playback/SystemPortWriter.h"

#include "playback/SerialWriter.h"
#include "playback/linux/FtdiWriter.h"
#include "playback/linux/ParportWriter.h"

namespace {

struct WriterFor {
    std::shared_ptr<PortWriter> operator()(const ParallelAddress& port) const { return std::make_shared<ParportWriter>(port); }
    std::shared_ptr<PortWriter> operator()(const SerialAddress& port) const { return std::make_shared<SerialWriter>(port.device); }
    std::shared_ptr<PortWriter> operator()(const FtdiAddress& port) const { return std::make_shared<FtdiWriter>(port.chip); }
};

} // namespace

std::shared_ptr<PortWriter> MakeSystemPortWriter(const PortAddress& address)
{
    return std::visit(WriterFor{}, address);
}
