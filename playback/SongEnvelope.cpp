#include "playback/SongEnvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// About a tenth of a second of a CD's frames: few enough reports that they cost nothing,
// often enough that Cancel answers at once.
constexpr std::int64_t kChunkFrames = 4096;

// The first frame of slice `slice`, counted exactly, so slices of a rate that 100 does
// not divide (22050 Hz) do not drift over an hour.
std::int64_t SliceStart(std::int64_t slice, int framesPerSecond)
{
    return slice * framesPerSecond / SongEnvelope::kSlicesPerSecond;
}

} // namespace

std::uint8_t SongEnvelope::LevelOf(double rms)
{
    if (!(rms > 0.0))
        return 0;
    const double decibels = 20.0 * std::log10(std::min(rms, 1.0));
    const double scaled = std::round((decibels + kFloorDecibels) / kFloorDecibels * 255.0);
    return static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

std::uint8_t SongEnvelope::Loudest(std::int64_t fromMs, std::int64_t lengthMs) const
{
    const std::int64_t count = static_cast<std::int64_t>(levels_.size());
    // Floor division, so a span starting before the song counts from the slice it starts in.
    const auto sliceOf = [](std::int64_t ms) {
        return ms >= 0 ? ms / kSliceMilliseconds : -((-ms + kSliceMilliseconds - 1) / kSliceMilliseconds);
    };
    const std::int64_t first = sliceOf(fromMs);
    const std::int64_t last = std::max(first, sliceOf(fromMs + std::max<std::int64_t>(lengthMs, 1) - 1));
    if (last < 0 || first >= count)
        return 0;
    const auto begin = levels_.begin() + std::max<std::int64_t>(first, 0);
    const auto end = levels_.begin() + std::min(last + 1, count);
    return *std::max_element(begin, end);
}

std::optional<SongEnvelope> MakeSongEnvelope(SongReader& song, const EnvelopeProgress& advanced)
{
    const int channels = std::max(song.Channels(), 1);
    const int rate = song.FramesPerSecond();
    const std::int64_t total = song.Frames();
    std::vector<std::uint8_t> levels;
    // Fewer than a frame a slice is no song any decoder gives; an envelope of it would be empty anyway.
    if (rate < SongEnvelope::kSlicesPerSecond || total <= 0 || !song.Seek(0))
        return SongEnvelope{};
    levels.reserve(static_cast<std::size_t>(total / rate * SongEnvelope::kSlicesPerSecond + SongEnvelope::kSlicesPerSecond));

    std::vector<std::int16_t> samples(static_cast<std::size_t>(kChunkFrames * channels));
    constexpr double kFullScale = 32768.0;
    std::int64_t frame = 0;  // frames read so far
    std::int64_t sliceEnd = SliceStart(1, rate);
    std::int64_t sliceFrames = 0;  // of the slice being summed
    // Whole numbers: a slice of 192 kHz in 8 channels sums to under 2^45, and a plain
    // integer loop over a run of samples is what the compiler makes fastest.
    std::int64_t sumOfSquares = 0;
    const auto endSlice = [&] {
        const double meanSquare = static_cast<double>(sumOfSquares) / static_cast<double>(sliceFrames * channels);
        levels.push_back(SongEnvelope::LevelOf(std::sqrt(meanSquare) / kFullScale));
        sumOfSquares = 0;
        sliceFrames = 0;
        sliceEnd = SliceStart(static_cast<std::int64_t>(levels.size()) + 1, rate);
    };
    while (frame < total) {
        const std::int64_t read = song.Read(samples.data(), std::min(kChunkFrames, total - frame));
        if (read <= 0)
            break;
        // Runs of frames up to the next slice's start, or the chunk's end.
        for (std::int64_t done = 0; done < read;) {
            const std::int64_t run = std::min(read - done, sliceEnd - (frame + done));
            const std::int16_t* first = samples.data() + done * channels;
            const std::int16_t* last = first + run * channels;
            std::int64_t sum = 0;
            for (const std::int16_t* sample = first; sample != last; ++sample)
                sum += std::int32_t{*sample} * *sample;
            sumOfSquares += sum;
            sliceFrames += run;
            done += run;
            if (frame + done == sliceEnd)
                endSlice();
        }
        frame += read;
        if (advanced && !advanced(frame, total))
            return std::nullopt;
    }
    // The song's last slice is heard though it is shorter than the others.
    if (sliceFrames > 0)
        endSlice();
    return SongEnvelope(std::move(levels));
}
