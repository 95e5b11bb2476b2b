/*
 * Turns a seekable reader into an endless run of frames. Fill splits each request at the song's
 * start and end, and GoTo moves the position and the reader together.
 */
#include "playback/SongStream.h"

#include <algorithm>
#include <cstring>

SongStream::SongStream(SongReader& song, std::int64_t firstFrame, std::int64_t loopFrame)
    : song_(song)
    , loopFrame_(loopFrame)
{
    GoTo(firstFrame);
}

void SongStream::GoTo(std::int64_t frame)
{
    position_ = frame;
    readerLost_ = !song_.Seek(std::max<std::int64_t>(frame, 0));
}

void SongStream::Fill(std::int16_t* samples, std::int64_t frames)
{
    const int channels = song_.Channels();
    const std::int64_t end = song_.Frames();
    while (frames > 0) {
        // Checked on each round, so one request can span the end: with 100 frames left and 480
        // wanted, 100 come from here and 380 from loopFrame_ on.
        if (position_ >= end)
            GoTo(loopFrame_);
        std::int64_t taken = 0;
        if (position_ < 0) {
            taken = std::min(frames, -position_);
            std::memset(samples, 0, static_cast<std::size_t>(taken * channels) * sizeof(std::int16_t));
            // The song itself starts where the silence ends.
            if (position_ + taken == 0)
                readerLost_ = !song_.Seek(0);
        } else {
            const std::int64_t wanted = std::min(frames, end - position_);
            const std::int64_t read = readerLost_ ? 0 : song_.Read(samples, wanted);
            if (read < wanted)
                readerLost_ = true;
            // A short read still counts in full; the rest is zeroed, so position_ keeps to the
            // song's stated length.
            taken = wanted;
            std::memset(samples + read * channels, 0, static_cast<std::size_t>((wanted - read) * channels) * sizeof(std::int16_t));
        }
        position_ += taken;
        samples += taken * channels;
        frames -= taken;
    }
}
