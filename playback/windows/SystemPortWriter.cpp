#include "playback/SystemPortWriter.h"

#include "playback/NetworkWriter.h"
#include "playback/SerialWriter.h"
#include "playback/windows/WinPortWriter.h"

#include <windows.h>

namespace {

// FTDI chips in bit-bang mode would need FTDI's own driver here, so none is ever listed;
// an address of one still gets a port, one that says why it takes nothing.
class NoFtdiDriver final : public PortWriter {
public:
    PortState Write(std::uint8_t) override { return PortState::Unavailable; }
    int LastError() const override { return ERROR_NOT_SUPPORTED; }
};

struct WriterFor {
    const E131Source& sender;

    std::shared_ptr<PortWriter> operator()(const ParallelAddress& port) const { return std::make_shared<WinPortWriter>(port); }
    std::shared_ptr<PortWriter> operator()(const SerialAddress& port) const { return std::make_shared<SerialWriter>(port.device); }
    std::shared_ptr<PortWriter> operator()(const FtdiAddress&) const { return std::make_shared<NoFtdiDriver>(); }
    std::shared_ptr<PortWriter> operator()(const NetworkAddress& output) const { return std::make_shared<NetworkWriter>(output, sender); }
};

} // namespace

std::shared_ptr<PortWriter> MakeSystemPortWriter(const PortAddress& address, const E131Source& sender)
{
    return std::visit(WriterFor{sender}, address);
}
