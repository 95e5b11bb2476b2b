/*
 * Computes one level per row in view by asking the envelope for the loudest moment of that row's
 * time span.
 */
#include "window/LoudnessStrip.h"

#include <algorithm>

std::vector<std::uint8_t> LoudnessStrip::Levels(const SongEnvelope& envelope, std::chrono::milliseconds offset, int intervalMs,
                                                int firstRow, int rows, int rowCount)
{
    std::vector<std::uint8_t> levels;
    const std::int64_t end = std::min<std::int64_t>(std::int64_t{firstRow} + std::max(rows, 0), rowCount);
    for (std::int64_t row = firstRow; row < end; ++row) {
        if (row < 1) {
            // The zero keeps entry i on row firstRow + i.
            levels.push_back(0);
            continue;
        }
        // 64 bits: a hundred million steps of a second each reach far past 32.
        const std::int64_t heardFrom = offset.count() + (row - 1) * intervalMs;
        // With offset -500 and interval 200, row 3 is heard from -500 + 2 * 200 = -100.
        levels.push_back(envelope.Loudest(heardFrom, intervalMs));
    }
    return levels;
}
