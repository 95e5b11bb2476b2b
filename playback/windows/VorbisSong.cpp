#include "playback/windows/VorbisSong.h"

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

#include <io.h>
#include <sys/stat.h>

#include <climits>

namespace {

std::string Reason(int error)
{
    switch (error) {
    case VORBIS_outofmem:
        return "there is not enough memory to decode it";
    case VORBIS_feature_not_supported:
    case VORBIS_too_many_channels:
        return "its Ogg Vorbis is of a kind this program does not decode";
    case VORBIS_unexpected_eof:
        return "the file ends early: it is cut short";
    case VORBIS_invalid_setup:
    case VORBIS_invalid_stream:
    case VORBIS_invalid_first_page:
    case VORBIS_bad_packet_type:
        return "the Ogg file holds no Vorbis sound (Opus and FLAC in Ogg do not play on Windows)";
    default:
        return "the file is damaged: it is no Ogg Vorbis this program can decode";
    }
}

class VorbisSong final : public SongReader {
public:
    VorbisSong(stb_vorbis* vorbis, int channels, int rate, std::int64_t frames)
        : vorbis_(vorbis)
        , channels_(channels)
        , rate_(rate)
        , frames_(frames)
    {
    }
    ~VorbisSong() override { stb_vorbis_close(vorbis_); }
    VorbisSong(const VorbisSong&) = delete;
    VorbisSong& operator=(const VorbisSong&) = delete;

    int Channels() const override { return channels_; }
    int FramesPerSecond() const override { return rate_; }
    std::int64_t Frames() const override { return frames_; }
    bool Seek(std::int64_t frame) override
    {
        return frame >= 0 && frame < frames_ && stb_vorbis_seek(vorbis_, static_cast<unsigned int>(frame)) != 0;
    }
    std::int64_t Read(std::int16_t* samples, std::int64_t frames) override
    {
        std::int64_t done = 0;
        while (done < frames) {
            const int asked = static_cast<int>(std::min<std::int64_t>(frames - done, INT_MAX / channels_) * channels_);
            const int read = stb_vorbis_get_samples_short_interleaved(vorbis_, channels_, samples + done * channels_, asked);
            if (read <= 0)
                break;
            done += read;
        }
        return done;
    }

private:
    stb_vorbis* vorbis_;
    const int channels_;
    const int rate_;
    const std::int64_t frames_;
};

} // namespace

OpenedSong OpenVorbisSong(std::FILE* file)
{
    // The decoder counts the file's bytes in a long, which has 32 bits on Windows; an
    // Ogg Vorbis of 2 GB would be days of song.
    struct _stat64 status {};
    if (_fstat64(_fileno(file), &status) != 0 || status.st_size >= LONG_MAX) {
        std::fclose(file);
        return {nullptr, "the file is too large for an Ogg Vorbis song (2 GB or more)"};
    }
    // stb_vorbis writes its table of check sums anew, with the same values, at each
    // open. Two threads may open songs at once (the envelope's worker and the audio
    // thread), and then store the same words into it while the other reads them: no
    // value either reads ever changes, and aligned words cannot tear.
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_file(file, 1, &error, nullptr);
    if (vorbis == nullptr)
        return {nullptr, Reason(error)};  // the decoder has closed the file
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    const unsigned int frames = stb_vorbis_stream_length_in_samples(vorbis);
    // A length unknown to the decoder, or no sound at all, leaves nothing to place steps by.
    if (frames == 0 || info.channels <= 0 || info.sample_rate == 0 || info.sample_rate > INT_MAX) {
        stb_vorbis_close(vorbis);
        return {nullptr, "the file holds no sound of known length"};
    }
    return {std::make_unique<VorbisSong>(vorbis, info.channels, static_cast<int>(info.sample_rate), frames), ""};
}
