#pragma once
// Windows: the port is the device named as the user chose it ("LPT1" ...),
// opened for writing, written one byte and closed at every step.

#include "core/SystemHandle.h"
#include "playback/PortAddress.h"
#include "playback/PortWriter.h"

#include <string>

class WinPortWriter final : public PortWriter {
public:
    explicit WinPortWriter(ParallelAddress port);
    PortState Write(std::uint8_t value) override;
    int LastError() const override { return lastError_; }

    // Opens the port by its name for writing; GetLastError() says why when it did not open.
    static SystemHandle Open(const std::string& name);

private:
    PortState Failed();

    std::string name_;
    int lastError_ = 0;
};
