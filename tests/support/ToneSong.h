#pragma once
// A song made in memory, for the loudness strip and its envelope: parts of a 1 kHz sine
// of chosen amplitudes (0 for silence), one after another, at 48 kHz in stereo. Each
// slice of 10 ms holds ten whole periods, so its RMS is the amplitude / √2 exactly.

#include "playback/SongReader.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

class ToneSong final : public SongReader {
public:
    struct Part {
        std::int64_t milliseconds;
        double amplitude;  // of full scale, 0 to 1
    };
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;

    explicit ToneSong(std::vector<Part> parts) : parts_(std::move(parts))
    {
        for (const Part& part : parts_)
            frames_ += part.milliseconds * kRate / 1000;
    }
    static OpenedSong Open(std::vector<Part> parts) { return OpenedSong{std::make_unique<ToneSong>(std::move(parts)), ""}; }

    int Channels() const override { return kChannels; }
    int FramesPerSecond() const override { return kRate; }
    std::int64_t Frames() const override { return frames_; }
    bool Seek(std::int64_t frame) override
    {
        position_ = frame;
        return frame >= 0 && frame < frames_;
    }
    std::int64_t Read(std::int16_t* samples, std::int64_t frames) override
    {
        const std::int64_t read = std::clamp<std::int64_t>(frames_ - position_, 0, frames);
        for (std::int64_t i = 0; i < read; ++i, ++position_) {
            const double value = AmplitudeAt(position_) * 32767.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(position_) / kRate);
            for (int c = 0; c < kChannels; ++c)
                samples[i * kChannels + c] = static_cast<std::int16_t>(std::lround(value));
        }
        return read;
    }

private:
    double AmplitudeAt(std::int64_t frame) const
    {
        for (const Part& part : parts_) {
            const std::int64_t length = part.milliseconds * kRate / 1000;
            if (frame < length)
                return part.amplitude;
            frame -= length;
        }
        return 0.0;
    }

    std::vector<Part> parts_;
    std::int64_t frames_ = 0;
    std::int64_t position_ = 0;
};

// A minute of tone that decodes slowly, a pause before every chunk, so a progress box has
// time to show and its Cancel lands while the song is still being read. `beforeRead`
// runs first in each Read, on the reading thread.
class SlowToneSong final : public SongReader {
public:
    explicit SlowToneSong(std::chrono::milliseconds pause, std::function<void()> beforeRead = {})
        : pause_(pause)
        , beforeRead_(std::move(beforeRead))
    {
    }
    static OpenedSong Open(std::chrono::milliseconds pause) { return OpenedSong{std::make_unique<SlowToneSong>(pause), ""}; }

    int Channels() const override { return tone_.Channels(); }
    int FramesPerSecond() const override { return tone_.FramesPerSecond(); }
    std::int64_t Frames() const override { return tone_.Frames(); }
    bool Seek(std::int64_t frame) override { return tone_.Seek(frame); }
    std::int64_t Read(std::int16_t* samples, std::int64_t frames) override
    {
        if (beforeRead_)
            beforeRead_();
        std::this_thread::sleep_for(pause_);
        return tone_.Read(samples, frames);
    }

private:
    ToneSong tone_{{{60'000, 0.5}}};
    std::chrono::milliseconds pause_;
    std::function<void()> beforeRead_;
};
