#pragma once
// Puts one step byte on the eight data lines of a parallel port. Bit 0 drives
// data line D0 (channel 1), bit 7 drives D7 (channel 8).
//
// The port is opened, written and closed at every step, so no handle outlives
// a step. A port that cannot be opened is skipped without a word: the player
// goes on and the next step tries again.

#include <cstdint>
#include <memory>
#include <string_view>

class PortWriter {
public:
    virtual ~PortWriter() = default;
    // portName is the name the user chose: "LPT1", "LPT2" or "LPT3".
    virtual void Write(std::string_view portName, std::uint8_t value) = 0;
};

// The writer for the system this program was built for.
std::unique_ptr<PortWriter> MakeSystemPortWriter();
