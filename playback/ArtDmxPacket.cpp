/*
 * Lays out an ArtDmx packet in one buffer: the fixed 18-byte header, then the slots, then a zero
 * if their count is odd.
 */
#include "playback/ArtDmxPacket.h"

#include <algorithm>
#include <array>

std::vector<std::uint8_t> EncodeArtDmxPacket(std::uint16_t portAddress, std::uint8_t sequence,
                                             std::span<const std::uint8_t> slots)
{
    // Rounded up to even: 7 slots give 8, 512 stay 512. The header carries this padded length, not
    // the slot count.
    const std::size_t length = slots.size() + slots.size() % 2;
    const std::array<std::uint8_t, 18> header{'A', 'r', 't', '-', 'N', 'e', 't', 0,
                                              0x00, 0x50,
                                              0, 14,
                                              sequence,
                                              0,
                                              static_cast<std::uint8_t>(portAddress & 0xFF),
                                              static_cast<std::uint8_t>((portAddress >> 8) & 0x7F),
                                              static_cast<std::uint8_t>(length >> 8),
                                              static_cast<std::uint8_t>(length)};
    // Filled with zeros, so the padding byte after an odd count of slots needs no write of its
    // own.
    std::vector<std::uint8_t> packet(header.size() + length, 0);
    std::copy(header.begin(), header.end(), packet.begin());
    std::copy(slots.begin(), slots.end(), packet.begin() + header.size());
    return packet;
}
