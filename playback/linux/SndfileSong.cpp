// Songs decoded by libsndfile, which reads WAV, AIFF, FLAC, Ogg Vorbis, Opus and MP3.
#include "playback/SongReader.h"

#include <sndfile.h>

namespace {

// Owns the sndfile handle: the destructor closes it, and copying is deleted because two owners
// would close it twice.
class SndfileSong final : public SongReader {
public:
    SndfileSong(SNDFILE* file, const SF_INFO& info)
        : file_(file)
        , info_(info)
    {
    }
    ~SndfileSong() override { sf_close(file_); }
    SndfileSong(const SndfileSong&) = delete;
    SndfileSong& operator=(const SndfileSong&) = delete;

    int Channels() const override { return info_.channels; }
    int FramesPerSecond() const override { return info_.samplerate; }
    std::int64_t Frames() const override { return info_.frames; }
    // sf_seek gives the position reached, or -1 on failure, so anything but the frame asked for
    // counts as false.
    bool Seek(std::int64_t frame) override { return sf_seek(file_, frame, SEEK_SET) == frame; }
    // Counts are in frames, not values: 512 frames of a stereo song fill 1024 elements of
    // `samples`. The file's own sample format is converted to 16 bits by libsndfile.
    std::int64_t Read(std::int16_t* samples, std::int64_t frames) override
    {
        const sf_count_t read = sf_readf_short(file_, samples, frames);
        // Zero means the end of the song, and a negative count is reported the same way.
        return read > 0 ? read : 0;
    }

private:
    SNDFILE* file_;
    SF_INFO info_;
};

constexpr std::string_view kWav[] = {"wav", "wave"};
constexpr std::string_view kAiff[] = {"aif", "aiff", "aifc"};
constexpr std::string_view kFlac[] = {"flac"};
constexpr std::string_view kVorbis[] = {"ogg", "oga"};
constexpr std::string_view kOpus[] = {"opus"};
constexpr std::string_view kMp3[] = {"mp3"};
constexpr SongFormat kFormats[] = {
    {"WAV", kWav}, {"AIFF", kAiff}, {"FLAC", kFlac}, {"Ogg Vorbis", kVorbis}, {"Opus", kOpus}, {"MP3", kMp3},
};

} // namespace

std::span<const SongFormat> SongFormats()
{
    return kFormats;
}

OpenedSong OpenSong(const std::string& fileName)
{
    // libsndfile wants the format field zero when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(fileName.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {nullptr, sf_strerror(nullptr)};
    // A length unknown to the decoder, or no sound at all, leaves nothing to place steps by.
    if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0) {
        // No SndfileSong owns the handle yet, so it is closed by hand here.
        sf_close(file);
        return {nullptr, "the file holds no sound of known length"};
    }
    return {std::make_unique<SndfileSong>(file, info), ""};
}
