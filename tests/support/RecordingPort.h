#pragma once
// A port that remembers every byte written and the port name it was written to.

#include "playback/PortWriter.h"

#include <cstdint>
#include <string>
#include <vector>

class RecordingPort final : public PortWriter {
public:
    struct Written {
        std::string port;
        std::uint8_t value;
    };

    void Write(std::string_view portName, std::uint8_t value) override { writes.push_back({std::string(portName), value}); }

    std::vector<Written> writes;
};
