#pragma once
// The DMX slots a step lights: channel c (bit c-1 of the step byte) is slot
// start + c - 1, at `level` when on and 0 when off. Only slots 1 to start + 7 are
// sent, zeros below the start: a full 512-slot universe at 40 frames a second is
// already the rate at which small controllers have been seen to fail.

#include <cstdint>
#include <vector>

inline constexpr int kFirstStartChannel = 1;
// The eight channels end on the universe's last slot.
inline constexpr int kLastStartChannel = 505;

// Precondition: kFirstStartChannel <= start <= kLastStartChannel.
std::vector<std::uint8_t> ChannelSlots(int start, std::uint8_t level, std::uint8_t stepByte);
