#pragma once
// Windows: the port is the device named as the user chose it ("LPT1" ...),
// opened for writing, written one byte and closed at every step.

#include "playback/PortWriter.h"

class WinPortWriter final : public PortWriter {
public:
    void Write(std::string_view portName, std::uint8_t value) override;
};
