#pragma once
// A song's decoded frames, read a little at a time: the audio thread asks for a period's
// worth just before it writes it, so a song of any length costs only the decoder's own
// buffers. One per open file; used by one thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class SongReader {
public:
    virtual ~SongReader() = default;

    virtual int Channels() const = 0;
    virtual int FramesPerSecond() const = 0;
    // The song's length in frames.
    virtual std::int64_t Frames() const = 0;
    // The next Read starts at `frame` (0 <= frame < Frames()); false when the file cannot go there.
    virtual bool Seek(std::int64_t frame) = 0;
    // Up to `frames` frames of 16-bit samples, interleaved; returns how many were read,
    // fewer only at the song's end or on a fault in the file.
    virtual std::int64_t Read(std::int16_t* samples, std::int64_t frames) = 0;
};

struct OpenedSong {
    std::unique_ptr<SongReader> reader;  // null when the song cannot be read
    std::string problem;                 // why not, in the decoder's words
};
// The system's decoder. Linux: libsndfile (WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3). Windows:
// Media Foundation (WAV, MP3, AAC/M4A, FLAC where Windows has it) and stb_vorbis (Ogg Vorbis).
OpenedSong OpenSong(const std::string& fileName);

// A kind of song file the system's decoder reads: its name, and the extensions its files
// carry (lower case, without the dot).
struct SongFormat {
    std::string_view name;
    std::span<const std::string_view> extensions;
};
// What OpenSong reads here, for the dialog that picks a song; none where songs do not play yet.
std::span<const SongFormat> SongFormats();
