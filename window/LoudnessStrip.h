#pragma once
// What the loudness strip beside the grid shows, for every face: how loud the song is
// while each step row in view is heard. Step row r is heard from offset + (r − 1) ×
// interval for one interval, so the strip follows the offset, the interval and the
// grid's scrolling; rows heard before the song's start or after its end are silent.
// A face draws one bar a row, as long as its level, beside the grid's row.

#include "playback/SongEnvelope.h"

#include <chrono>
#include <cstdint>
#include <vector>

class LoudnessStrip {
public:
    // How much wider the window is while a song is attached, in pixels at 96 dpi.
    static constexpr int kWindowGrowth = 48;
    // The strip within that: its gap from the side buttons' right edge, and its width.
    static constexpr int kGap = 7;
    static constexpr int kWidth = 33;
    // The level a row shows as a full bar.
    static constexpr int kFullLevel = 255;

    // The level of step rows `firstRow` on, `rows` of them (fewer where the steps end at
    // `rowCount`, the grid's rows with its header); row 0, the header, shows none.
    static std::vector<std::uint8_t> Levels(const SongEnvelope& envelope, std::chrono::milliseconds offset, int intervalMs,
                                            int firstRow, int rows, int rowCount);
    // How long row's bar is in a strip `width` pixels wide.
    static int BarLength(std::uint8_t level, int width) { return (level * width + kFullLevel / 2) / kFullLevel; }
};
