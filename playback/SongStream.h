#pragma once
// The frames the device plays, in order: the song from where the lights are, to its end,
// then over and over from step 1's place (SongTimeline). Places before the song's start
// (a negative offset) are silence. A file that ends before its stated length, or cannot
// be read on, is padded with silence to that length, so the passes keep the length the
// steps were placed by.

#include "playback/SongReader.h"

#include <cstdint>

class SongStream {
public:
    // `firstFrame` and `loopFrame` are song frames, below the song's end.
    SongStream(SongReader& song, std::int64_t firstFrame, std::int64_t loopFrame);

    // Fills `samples` with the next `frames` frames.
    void Fill(std::int16_t* samples, std::int64_t frames);
    // The song frame the next Fill starts at.
    std::int64_t Position() const { return position_; }

private:
    void GoTo(std::int64_t frame);

    SongReader& song_;
    std::int64_t loopFrame_;
    std::int64_t position_ = 0;
    // Where the reader stands, when it is not at position_ (a seek it refused): from
    // there on, silence until the pass ends.
    bool readerLost_ = false;
};
