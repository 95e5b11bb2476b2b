#pragma once
// How the output thread tells the window that its port fails: one 64-bit word, so
// the count and the reason of the latest failure always belong together.
//
// Layout, least significant bit first:
//   bits  0..31  the system's error code of the latest failure
//   bits 32..63  failures: how often the port went from working (or untried) to failing

#include <cstdint>
#include <string>
#include <string_view>

struct PortFailures {
    std::uint32_t count = 0;
    int error = 0;

    bool operator==(const PortFailures&) const = default;

    std::uint64_t Pack() const { return std::uint64_t{count} << 32 | static_cast<std::uint32_t>(error); }
    static PortFailures Unpack(std::uint64_t word)
    {
        return {static_cast<std::uint32_t>(word >> 32), static_cast<int>(static_cast<std::uint32_t>(word))};
    }
};

// "LPT1 (/dev/parport0): the ppdev module is not loaded (sudo modprobe ppdev)": the port,
// the device it goes to, and the reason (see PortAdvice).
std::string DescribePortFailure(std::string_view portName, std::string_view device, std::string_view reason);
