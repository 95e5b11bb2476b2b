#include "playback/SystemPortWriter.h"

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
    std::shared_ptr<PortWriter> operator()(const ParallelAddress& port) const { return std::make_shared<WinPortWriter>(port); }
    std::shared_ptr<PortWriter> operator()(const SerialAddress& port) const { return std::make_shared<SerialWriter>(port.device); }
    std::shared_ptr<PortWriter> operator()(const FtdiAddress&) const { return std::make_shared<NoFtdiDriver>(); }
};

} // namespace

std::shared_ptr<PortWriter> MakeSystemPortWriter(const PortAddress& address)
{
    return std::visit(WriterFor{}, address);
}
