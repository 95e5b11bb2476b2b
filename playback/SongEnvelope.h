#pragma once
// How loud a song is, 10 ms at a time: what the loudness strip beside the grid draws.
// One byte a slice, so an hour of song costs 360 kB. Made in one pass over a SongReader,
// a chunk at a time, so the song itself is never held decoded.
//
// A slice's level is its RMS (all channels together) on a decibel scale: 0 for -60 dBFS
// or quieter (silence), 255 for full scale. A scale in decibels shows quiet passages as
// the ear hears them, where a linear one would leave them as a hairline.

#include "playback/SongReader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class SongEnvelope {
public:
    static constexpr int kSliceMilliseconds = 10;
    static constexpr int kSlicesPerSecond = 1000 / kSliceMilliseconds;
    // The quietest level above silence, in dB below full scale.
    static constexpr double kFloorDecibels = 60.0;

    SongEnvelope() = default;
    explicit SongEnvelope(std::vector<std::uint8_t> levels) : levels_(std::move(levels)) {}

    // One level a slice: slice k is the song from k × 10 ms on.
    const std::vector<std::uint8_t>& Levels() const { return levels_; }
    // The loudest slice heard from `fromMs` for `lengthMs` (at least one slice, the one
    // `fromMs` falls in); 0 where the span lies before the song's start or after its end.
    std::uint8_t Loudest(std::int64_t fromMs, std::int64_t lengthMs) const;

    // The level of a slice whose RMS is `rms` of full scale (0 to 1).
    static std::uint8_t LevelOf(double rms);

private:
    std::vector<std::uint8_t> levels_;
};

// Reported after each chunk read, with the frames read so far and the song's frames in
// all; returning false stops the reading.
using EnvelopeProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// Reads `song` from its start to its end, once. Nothing when `advanced` stopped it. A
// fault in the file ends the envelope where the song's readable part ends, as playing does.
std::optional<SongEnvelope> MakeSongEnvelope(SongReader& song, const EnvelopeProgress& advanced = {});
