#pragma once
// One go at playing the song, as long as the device takes it, whatever the sound system:
// the file opened, the stream started where the lights are, and what the device says it
// plays fed into the song's clock and published on the link. The system's audio thread
// opens its device, writes what Stream() fills, and passes on each reading.
//
// Belongs to the audio thread.

#include "playback/SongClock.h"
#include "playback/SongLink.h"
#include "playback/SongOutput.h"
#include "playback/SongReader.h"
#include "playback/SongStream.h"

#include <cstdint>
#include <memory>
#include <optional>

class SongPass {
public:
    // Opens the song; when it cannot be played, the link says why and Opened() is false.
    SongPass(const SongSetup& setup, SongLink& link);

    bool Opened() const { return opened_; }
    const SongReader& Song() const { return *song_.reader; }

    // The device is open and about to take its first frames: the stream starts where the
    // lights are (epoch: a new number for each start), and the device has until
    // SongLink::kNoProgress from `now` to say it moves on.
    void Begin(std::uint64_t epoch, std::int64_t now);
    // The next frames the device plays.
    void Fill(std::int16_t* samples, std::int64_t frames) { stream_->Fill(samples, frames); }
    // A reading: `heardFrame` of the stream is heard at `time`, both as the device says
    // (ns, monotonic); `now` is when the reading came. Readings that do not move on are dropped.
    void Heard(std::int64_t time, std::int64_t heardFrame, std::int64_t now);
    // The device lost its place (an underrun): the next reading anchors the clock afresh.
    void Restarted();
    // Whether the device has said nothing new for SongLink::kNoProgress.
    bool Stuck(std::int64_t now) const;

private:
    SongLink& link_;
    OpenedSong song_;
    bool opened_ = false;
    std::optional<SongStream> stream_;
    std::optional<SongClock> clock_;
    SongTimeline timeline_;
    std::int64_t lastHeard_ = INT64_MIN;
    std::int64_t lastProgress_ = 0;
};
