#pragma once
// An Art-Net ArtDmx packet: DMX slots over UDP, port 6454.
//
//   offset  size
//        0     8  "Art-Net", NUL
//        8     2  opcode 0x5000, little-endian
//       10     2  protocol version 14, big-endian
//       12     1  sequence number 1-255, wrapping to 1 (0 means "not used")
//       13     1  physical port 0
//       14     1  SubUni: the low 8 bits of the 15-bit port address
//       15     1  Net: the high 7 bits
//       16     2  length, big-endian, even, 2-512
//       18     n  the slots, a zero added where their count is odd

#include <cstdint>
#include <span>
#include <vector>

inline constexpr std::uint16_t kArtNetPort = 6454;
inline constexpr int kArtNetLastPortAddress = 32767;

// Preconditions: portAddress in 0-32767; 1 to 512 slots.
std::vector<std::uint8_t> EncodeArtDmxPacket(std::uint16_t portAddress, std::uint8_t sequence,
                                             std::span<const std::uint8_t> slots);
