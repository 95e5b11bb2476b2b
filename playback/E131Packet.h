#pragma once
// An E1.31 (sACN) data packet: DMX slots over UDP, port 5568. Multi-byte fields
// are big-endian. A flags-and-length field is 0x7000 | the bytes from it to the end.
//
//   offset  size  root layer
//        0     2  preamble size 0x0010
//        2     2  post-amble size 0
//        4    12  "ASC-E1.17", NUL-padded
//       16     2  flags-and-length
//       18     4  vector 0x00000004
//       22    16  CID: the sender's UUID
//           framing layer
//       38     2  flags-and-length
//       40     4  vector 0x00000002
//       44    64  source name: at most 63 bytes of UTF-8, then NULs
//      108     1  priority
//      109     2  synchronization address 0
//      111     1  sequence number, wrapping at 255
//      112     1  options: 0x40 stream terminated, 0x80 preview
//      113     2  universe, 1-63999
//           DMP layer
//      115     2  flags-and-length
//      117     1  vector 0x02
//      118     1  address and data type 0xA1
//      119     2  first property address 0
//      121     2  address increment 1
//      123     2  property value count: 1 + slots
//      125     1  start code 0
//      126     n  slots (at most 512)

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr std::uint16_t kE131Port = 5568;
inline constexpr int kE131FirstUniverse = 1;
inline constexpr int kE131LastUniverse = 63999;
inline constexpr std::uint8_t kE131DefaultPriority = 100;
inline constexpr std::size_t kE131MaxSourceName = 63;

using Cid = std::array<std::uint8_t, 16>;

struct E131Source {
    Cid cid{};
    std::string name;  // cut to kE131MaxSourceName bytes, at a character's start
    std::uint8_t priority = kE131DefaultPriority;
};

enum class E131Stream : std::uint8_t { Live, Terminated };

// Preconditions: universe in 1-63999; at most 512 slots.
std::vector<std::uint8_t> EncodeE131Packet(const E131Source& source, std::uint16_t universe, std::uint8_t sequence,
                                           E131Stream stream, std::span<const std::uint8_t> slots);
