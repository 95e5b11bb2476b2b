/*
 * Carries one song from opening to published timeline. The constructor fixes the rate, loop and
 * end frames; Begin must run before Fill, Heard or Restarted, which use the stream and clock it
 * creates. Readings then pass through the clock to the link.
 */
#include "playback/SongPass.h"

#include <chrono>
#include <cmath>

SongPass::SongPass(const SongSetup& setup, SongLink& link)
    : link_(link)
    , song_(OpenSong(setup.fileName))
{
    if (!song_.reader) {
        link.Fail("the song \"" + setup.fileName + "\" cannot be played: " + song_.problem);
        return;
    }
    SongReader& song = *song_.reader;
    const double rate = song.FramesPerSecond();
    const auto toFrame = [rate](double milliseconds) { return static_cast<std::int64_t>(std::llround(milliseconds * rate / 1000.0)); };
    // At 44100 Hz, 250 ms gives frame 11025; a negative offset gives a negative frame, played as
    // silence.
    const std::int64_t loopFrame = toFrame(setup.offsetMs);
    if (loopFrame >= song.Frames()) {
        link.Fail("the offset lies past the song's end");
        return;
    }
    timeline_.framesPerSecond = rate;
    timeline_.loopFrame = static_cast<double>(loopFrame);
    timeline_.endFrame = static_cast<double>(song.Frames());
    opened_ = true;
}

void SongPass::Begin(std::uint64_t epoch, std::int64_t now)
{
    SongReader& song = *song_.reader;
    const auto loopFrame = static_cast<std::int64_t>(timeline_.loopFrame);
    std::int64_t firstFrame = std::llround(link_.LightsNext() * timeline_.framesPerSecond / 1000.0);
    // Lights outside the looped part start the song at the loop's place.
    if (firstFrame < loopFrame || firstFrame >= song.Frames())
        firstFrame = loopFrame;
    stream_.emplace(song, firstFrame, loopFrame);
    clock_.emplace(timeline_.framesPerSecond);
    timeline_.epoch = epoch;
    timeline_.firstFrame = static_cast<double>(firstFrame);
    lastHeard_ = INT64_MIN;
    lastProgress_ = now;
}

void SongPass::Heard(std::int64_t time, std::int64_t heardFrame, std::int64_t now)
{
    // A repeated position must not refresh lastProgress_, or Stuck would miss a stalled device.
    if (heardFrame <= lastHeard_)
        return;
    lastHeard_ = heardFrame;
    lastProgress_ = now;
    if (clock_->Feed(time, heardFrame) == SongClock::Fed::Reanchored)
        link_.reanchors.fetch_add(1, std::memory_order_relaxed);
    // Published even when Feed ignored the reading: the estimate stays, lastReading advances.
    timeline_.clock = clock_->Current();
    timeline_.lastReading = time;
    link_.Publish(timeline_);
}

void SongPass::Restarted()
{
    // lastHeard_ stays, so the next reading must still exceed it.
    clock_->Reanchor();
    link_.underruns.fetch_add(1, std::memory_order_relaxed);
}

bool SongPass::Stuck(std::int64_t now) const
{
    return now - lastProgress_ > std::chrono::nanoseconds(SongLink::kNoProgress).count();
}
