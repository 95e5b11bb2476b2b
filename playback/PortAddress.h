#pragma once
// Where playback sends the steps: the kind of output, with what that kind needs to
// reach it. The port list hands one to playback, which makes the writer for it
// (MakeSystemPortWriter). Another kind of output is one more alternative with the
// fields it needs; each std::visit over an address then shows where it must be handled.

#include <array>
#include <cstdint>
#include <string>
#include <variant>

struct ParallelAddress {
    int number = 1;  // LPT1 is 1

    // "LPT1", as the user and Windows name it.
    std::string Name() const { return "LPT" + std::to_string(number); }
    bool operator==(const ParallelAddress&) const = default;
};

struct SerialAddress {
    std::string device;  // "/dev/ttyACM0"; "COM3" on Windows

    bool operator==(const SerialAddress&) const = default;
};

struct FtdiAddress {
    // As libftdi names a chip: "s:0x0403:0x6001:A9XK2" (vendor, product, serial number),
    // or "i:0x0403:0x6001:0" (the first chip of those ids).
    std::string chip;

    bool operator==(const FtdiAddress&) const = default;
};

enum class NetworkProtocol : std::uint8_t { E131, ArtNet };

// A light controller on the network, reached by unicast UDP.
struct NetworkAddress {
    static constexpr int kDefaultLevel = 255;
    static constexpr int kDefaultRate = 40;
    static constexpr int kMaxRate = 1000;

    NetworkProtocol protocol = NetworkProtocol::E131;
    std::string host;        // a name or an IPv4 or IPv6 address
    std::uint16_t port = 0;  // 0: the protocol's own port
    int universe = 1;        // E1.31: 1-63999; Art-Net: the 15-bit port address, 0-32767
    int start = 1;           // the slot of channel 1, 1-505
    int level = kDefaultLevel;  // a lit channel's slot value, 0-255
    int rate = kDefaultRate;    // frames a second at most, 1-1000

    bool operator==(const NetworkAddress&) const = default;
};

using PortAddress = std::variant<ParallelAddress, SerialAddress, FtdiAddress, NetworkAddress>;

// The parallel ports the port list offers and --list-ports looks at, in order.
inline constexpr std::array kParallelPorts{ParallelAddress{1}, ParallelAddress{2}, ParallelAddress{3}};
