/*
 * Builds an E1.31 data packet by appending its fields in wire order to one growing vector. The
 * three layers are nested and each states its length up to the packet's end, so those fields go in
 * as zeros and are filled in after the last slot. Nothing here checks the universe or the slot
 * count; the caller keeps to the preconditions.
 */
#include "playback/E131Packet.h"

#include <algorithm>

namespace {

constexpr std::size_t kHeaderSize = 126;
// Where the three length placeholders land. These must move with the layout: a field added before
// one of them shifts it.
constexpr std::size_t kRootLengthAt = 16;
constexpr std::size_t kFramingLengthAt = 38;
constexpr std::size_t kDmpLengthAt = 115;
constexpr std::uint8_t kStreamTerminated = 0x40;

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out)
        : out_(out)
    {
    }
    void U8(std::uint8_t value) { out_.push_back(value); }
    void U16(std::uint16_t value)
    {
        U8(static_cast<std::uint8_t>(value >> 8));
        U8(static_cast<std::uint8_t>(value));
    }
    void U32(std::uint32_t value)
    {
        U16(static_cast<std::uint16_t>(value >> 16));
        U16(static_cast<std::uint16_t>(value));
    }
    void Bytes(std::span<const std::uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    // A field of `size` bytes: the text, then NULs.
    void Padded(const std::string& text, std::size_t size)
    {
        out_.insert(out_.end(), text.begin(), text.end());
        // Needs text no longer than size, or the subtraction would shorten the packet: "ASC-E1.17"
        // in 12 bytes gets 3 NULs.
        out_.resize(out_.size() + size - text.size(), 0);
    }
    void FlagsAndLengthAt(std::size_t at)
    {
        // With 8 slots the packet is 134 bytes, so the root length at 16 is 118 and the field
        // 0x7076. At 512 slots it is 622, still clear of the 0x7000 bits.
        const auto value = static_cast<std::uint16_t>(0x7000 | (out_.size() - at));
        out_[at] = static_cast<std::uint8_t>(value >> 8);
        out_[at + 1] = static_cast<std::uint8_t>(value);
    }

private:
    std::vector<std::uint8_t>& out_;
};

// Cut where a UTF-8 character starts, so a receiver never sees half of one.
std::string SourceName(const std::string& name)
{
    if (name.size() <= kE131MaxSourceName)
        return name;
    std::size_t end = kE131MaxSourceName;
    // name[end] is the first byte left out; while it continues a character, the cut moves back.
    // With 62 ASCII bytes and then a two-byte character, byte 63 is its second half, so 62 bytes
    // stay.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

} // namespace

std::vector<std::uint8_t> EncodeE131Packet(const E131Source& source, std::uint16_t universe, std::uint8_t sequence,
                                           E131Stream stream, std::span<const std::uint8_t> slots)
{
    std::vector<std::uint8_t> packet;
    packet.reserve(kHeaderSize + slots.size());
    Writer out(packet);
    out.U16(0x0010);
    out.U16(0);
    out.Padded("ASC-E1.17", 12);
    out.U16(0);  // flags-and-length, once the length is known
    out.U32(0x00000004);
    out.Bytes(source.cid);

    out.U16(0);
    out.U32(0x00000002);
    out.Padded(SourceName(source.name), 64);
    out.U8(source.priority);
    out.U16(0);
    out.U8(sequence);
    out.U8(stream == E131Stream::Terminated ? kStreamTerminated : 0);
    out.U16(universe);

    out.U16(0);
    out.U8(0x02);
    out.U8(0xA1);
    out.U16(0);
    out.U16(1);
    // The start code counts as a value too: 8 slots give 9.
    out.U16(static_cast<std::uint16_t>(1 + slots.size()));
    out.U8(0);
    out.Bytes(slots);

    out.FlagsAndLengthAt(kRootLengthAt);
    out.FlagsAndLengthAt(kFramingLengthAt);
    out.FlagsAndLengthAt(kDmpLengthAt);
    return packet;
}
