#pragma once
// A song read from its start to its end as the audio thread reads it, a period of 10 ms
// at a time: the bare decode the benches measure the envelope's pass against.

#include "playback/SongReader.h"

#include <cstdint>
#include <vector>

// The frames read.
inline std::int64_t ReadThrough(SongReader& song)
{
    std::vector<std::int16_t> period(static_cast<std::size_t>(480 * song.Channels()));
    std::int64_t frames = 0;
    while (const std::int64_t read = song.Read(period.data(), 480))
        frames += read;
    return frames;
}
