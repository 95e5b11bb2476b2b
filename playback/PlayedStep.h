#pragma once
// What the output thread played last, as the window reads it: one 64-bit word,
// so the step, its byte and the port's state always belong together.
//
// Layout, least significant bit first:
//   bits  0..31  step (1..2^31-2; 0 before the first step)
//   bits 32..39  the step byte
//   bits 40..42  PortState of the write
//   bits 43..63  serial: steps played since the start, modulo 2^21

#include "playback/PortWriter.h"

#include <cstdint>

struct PlayedStep {
    static constexpr int kSerialBits = 21;
    static constexpr std::uint32_t kSerialMask = (1u << kSerialBits) - 1;

    int step = 0;
    std::uint8_t value = 0;
    PortState port = PortState::Unknown;
    std::uint32_t serial = 0;

    bool operator==(const PlayedStep&) const = default;

    std::uint64_t Pack() const
    {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(step)) | std::uint64_t{value} << 32
               | std::uint64_t{static_cast<std::uint8_t>(port) & 7u} << 40 | std::uint64_t{serial & kSerialMask} << 43;
    }
    static PlayedStep Unpack(std::uint64_t word)
    {
        return {static_cast<int>(word & 0xFFFF'FFFFu), static_cast<std::uint8_t>(word >> 32),
                static_cast<PortState>((word >> 40) & 7u), static_cast<std::uint32_t>(word >> 43) & kSerialMask};
    }
    // Steps played from `earlier` to this one; right as long as fewer than 2^21 lie between.
    std::uint32_t StepsSince(const PlayedStep& earlier) const { return (serial - earlier.serial) & kSerialMask; }
};
