/*
 * Spreads the step byte's bits over consecutive slots: with start 3 and byte 0x05, indexes 2 and 4
 * of 10 are lit.
 */
#include "playback/ChannelSlots.h"

std::vector<std::uint8_t> ChannelSlots(int start, std::uint8_t level, std::uint8_t stepByte)
{
    std::vector<std::uint8_t> slots(static_cast<std::size_t>(start + 7), 0);
    for (int channel = 0; channel < 8; ++channel) {
        if (stepByte & (1u << channel))
            slots[static_cast<std::size_t>(start - 1 + channel)] = level;
    }
    return slots;
}
