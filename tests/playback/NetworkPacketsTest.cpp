// The packets, laid out here byte by byte from their field tables, so a field moved,
// swapped or sized wrong in the encoders shows.

#include "playback/ArtDmxPacket.h"
#include "playback/ChannelSlots.h"
#include "playback/E131Packet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lays the parts end to end, so that an expected packet can be written field by field.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Zeros(std::size_t count) { return Bytes(count, 0); }

// All sixteen bytes differ, so one dropped or swapped by the encoder shows.
const Cid kCid{0x6f, 0x1d, 0x3e, 0x52, 0x8a, 0x04, 0x4b, 0x7c, 0x91, 0x2e, 0x55, 0xaa, 0x10, 0x20, 0x30, 0x40};

// Bit 0 of the step lands on the start channel and bit 7 seven channels later; a set bit gives the
// level, a clear one 0. The result ends at the eighth channel, so its size is start + 7.
TEST(ChannelSlots, ChannelsLandFromTheStartAtTheLevel)
{
    struct Case {
        int start;
        std::uint8_t level;
        std::uint8_t step;
        Bytes slots;
    };
    // Start 3 with bits 1 and 2 set: two zeros before the start, a zero for bit 0, 128 at indexes
    // 3 and 4, then five zeros, 10 slots in all.
    const Case cases[] = {
        {1, 255, 0b00000000, {0, 0, 0, 0, 0, 0, 0, 0}},
        {1, 255, 0b10000001, {255, 0, 0, 0, 0, 0, 0, 255}},
        {3, 128, 0b00000110, {0, 0, 0, 128, 128, 0, 0, 0, 0, 0}},
        {4, 1, 0b11111111, {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChannelSlots(c.start, c.level, c.step), c.slots) << "start " << c.start;
    const Bytes last = ChannelSlots(505, 255, 0b10000000);
    // The indexes below need all 512 slots. Index 511 is bit 7 from start 505; index 503 is the
    // last slot before the start.
    ASSERT_EQ(last.size(), 512u);
    EXPECT_EQ(last[511], 255);
    EXPECT_EQ(last[503], 0);
}

// The E1.31 header up to the slots, for a packet of `slots` slots.
Bytes E131Header(std::uint16_t rootLength, std::uint16_t framingLength, std::uint16_t dmpLength, std::uint8_t sequence,
                 std::uint8_t options, std::uint8_t universeHigh, std::uint8_t universeLow, std::uint16_t count)
{
    // Must be the name in the test's source, padded with zeros to its 64-byte field.
    Bytes name{'R', 'a', 'v', 'e', 'l', 'o', 'n'};
    name.resize(64, 0);
    // These parts come to 126 bytes. The three lengths sit at bytes 16, 38 and 115; each has 0x7
    // in its top four bits and, below, the number of bytes from itself to the end of the packet.
    // The count is one more than the slots, because it includes the zero byte that ends the
    // header.
    return Join({
        {0x00, 0x10, 0x00, 0x00},
        {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0},
        {static_cast<std::uint8_t>(rootLength >> 8), static_cast<std::uint8_t>(rootLength)},
        {0x00, 0x00, 0x00, 0x04},
        Bytes(kCid.begin(), kCid.end()),
        {static_cast<std::uint8_t>(framingLength >> 8), static_cast<std::uint8_t>(framingLength)},
        {0x00, 0x00, 0x00, 0x02},
        name,
        {100, 0x00, 0x00, sequence, options, universeHigh, universeLow},
        {static_cast<std::uint8_t>(dmpLength >> 8), static_cast<std::uint8_t>(dmpLength)},
        {0x02, 0xA1, 0x00, 0x00, 0x00, 0x01},
        {static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)},
        {0x00},
    });
}

TEST(E131Packet, FieldsByteForByte)
{
    const E131Source source{kCid, "Ravelon", 100};
    struct Case {
        std::uint16_t universe;
        std::uint8_t sequence;
        E131Stream stream;
        int start;
        std::uint8_t level;
        std::uint8_t step;
        Bytes expected;
    };
    // For 134 bytes the lengths are 134 - 16 = 118 (0x076), 134 - 38 = 96 (0x060) and 134 - 115 =
    // 19 (0x013). Universe 63999 is 0xF9FF and 256 is 0x0100, so swapped bytes would show. A
    // terminated stream has 0x40 in its options and still carries its slots.
    const Case cases[] = {
        // 8 slots: 134 bytes.
        {1, 0, E131Stream::Live, 1, 255, 0b00000101,
         Join({E131Header(0x7076, 0x7060, 0x7013, 0, 0x00, 0x00, 0x01, 9), {255, 0, 255, 0, 0, 0, 0, 0}})},
        {63999, 255, E131Stream::Terminated, 1, 7, 0b10000000,
         Join({E131Header(0x7076, 0x7060, 0x7013, 255, 0x40, 0xF9, 0xFF, 9), {0, 0, 0, 0, 0, 0, 0, 7}})},
        // Start 3: 10 slots, two zeros before the channels.
        {256, 17, E131Stream::Live, 3, 200, 0b00000011,
         Join({E131Header(0x7078, 0x7062, 0x7015, 17, 0x00, 0x01, 0x00, 11), {0, 0, 200, 200, 0, 0, 0, 0, 0, 0}})},
        // The last start: the full universe, the lengths the field tables give for 638 bytes.
        {7, 42, E131Stream::Live, 505, 255, 0b11000000,
         Join({E131Header(0x726E, 0x7258, 0x720B, 42, 0x00, 0x00, 0x07, 513), Zeros(510), {255, 255}})},
    };
    for (const Case& c : cases) {
        const Bytes slots = ChannelSlots(c.start, c.level, c.step);
        EXPECT_EQ(EncodeE131Packet(source, c.universe, c.sequence, c.stream, slots), c.expected)
            << "universe " << c.universe << " start " << c.start;
    }
}

// The 64-byte field keeps at least one zero at its end, which leaves 63 for the name. A character
// that would cross that limit is dropped whole, so no half UTF-8 sequence is sent.
TEST(E131Packet, SourceNameIsCutToSixtyThreeBytesAtACharacterStart)
{
    const Bytes slots = ChannelSlots(1, 255, 0);
    struct Case {
        std::string name;
        std::string sent;
    };
    // "é" is two bytes: 62 ASCII bytes and an "é" would end at byte 64.
    const Case cases[] = {
        {std::string(63, 'a'), std::string(63, 'a')},
        {std::string(70, 'b'), std::string(63, 'b')},
        {std::string(62, 'c') + "\xC3\xA9", std::string(62, 'c')},
        {std::string(61, 'd') + "\xC3\xA9", std::string(61, 'd') + "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        const Bytes packet = EncodeE131Packet(E131Source{kCid, c.name, 100}, 1, 0, E131Stream::Live, slots);
        Bytes field(c.sent.begin(), c.sent.end());
        // Padding the expected name makes the comparison cover the bytes after the cut too. The
        // field starts at 44: the framing length at 38, then 2 bytes of length and 4 of vector.
        field.resize(64, 0);
        EXPECT_EQ(Bytes(packet.begin() + 44, packet.begin() + 108), field) << c.name;
    }
}

// Eighteen bytes before the slots, in mixed byte order: the opcode 0x5000 goes low byte first, the
// version 14 and the length high byte first.
Bytes ArtDmxHeader(std::uint8_t sequence, std::uint8_t subUni, std::uint8_t net, std::uint16_t length)
{
    return {'A', 'r', 't', '-', 'N', 'e', 't', 0x00,
            0x00, 0x50,
            0x00, 0x0E,
            sequence, 0x00, subUni, net,
            static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
}

TEST(ArtDmxPacket, FieldsByteForByte)
{
    struct Case {
        std::uint16_t portAddress;
        std::uint8_t sequence;
        int start;
        std::uint8_t level;
        std::uint8_t step;
        Bytes expected;
    };
    // The low byte of the port address is SubUni and the bits above it are Net: 32767 is 0x7FFF,
    // giving 0xFF and 0x7F. The length counts the slots with their padding.
    const Case cases[] = {
        {0, 1, 1, 255, 0b00000001, Join({ArtDmxHeader(1, 0x00, 0x00, 8), {255, 0, 0, 0, 0, 0, 0, 0}})},
        {32767, 255, 1, 9, 0b11111111, Join({ArtDmxHeader(255, 0xFF, 0x7F, 8), Bytes(8, 9)})},
        // 0x0123: Net 1, SubUni 0x23. Start 2 makes 9 slots, sent as 10.
        {0x0123, 100, 2, 255, 0b10000000, Join({ArtDmxHeader(100, 0x23, 0x01, 10), {0, 0, 0, 0, 0, 0, 0, 0, 255, 0}})},
        {256, 2, 505, 255, 0b00000001, Join({ArtDmxHeader(2, 0x00, 0x01, 512), Zeros(504), {255}, Zeros(7)})},
    };
    for (const Case& c : cases) {
        const Bytes slots = ChannelSlots(c.start, c.level, c.step);
        EXPECT_EQ(EncodeArtDmxPacket(c.portAddress, c.sequence, slots), c.expected) << "port address " << c.portAddress;
    }
}

} // namespace
