#include "playback/windows/MediaFoundationSong.h"

#include "playback/windows/ErrorCode.h"
#include "playback/windows/MediaFoundation.h"

#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <propidl.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

// Media Foundation counts time in units of 100 ns.
constexpr LONGLONG kUnitsPerSecond = 10'000'000;
constexpr DWORD kAudio = static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM);

std::string Reason(HRESULT result)
{
    switch (result) {
    case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
    case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
        return "the file does not exist";
    case E_ACCESSDENIED:
    case HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION):
        return "the file may not be read";
    case MF_E_UNSUPPORTED_BYTESTREAM_TYPE:
    case MF_E_UNSUPPORTED_FORMAT:
    case MF_E_INVALIDMEDIATYPE:
    case MF_E_TOPO_CODEC_NOT_FOUND:
    case MF_E_NO_MORE_TYPES:
        return "Windows has no decoder for this kind of file";
    default:
        return "Windows could not decode the file (error " + ErrorCode(result) + ")";
    }
}

UINT32 ValueOf(IMFMediaType& type, const GUID& key)
{
    UINT32 value = 0;
    return SUCCEEDED(type.GetUINT32(key, &value)) ? value : 0;
}

// What the decoder gives: 16-bit samples, or none ({0, 0}) for anything else.
struct Format {
    int channels = 0;
    int rate = 0;
    bool operator==(const Format&) const = default;
};
Format FormatOf(IMFMediaType& type)
{
    GUID subtype{};
    if (FAILED(type.GetGUID(MF_MT_SUBTYPE, &subtype)) || subtype != MFAudioFormat_PCM || ValueOf(type, MF_MT_AUDIO_BITS_PER_SAMPLE) != 16)
        return {};
    const auto channels = static_cast<int>(ValueOf(type, MF_MT_AUDIO_NUM_CHANNELS));
    const auto rate = static_cast<int>(ValueOf(type, MF_MT_AUDIO_SAMPLES_PER_SECOND));
    return channels > 0 && rate > 0 ? Format{channels, rate} : Format{};
}

class MediaFoundationSong final : public SongReader {
public:
    MediaFoundationSong(ComPtr<IMFSourceReader> reader, int channels, int rate, std::int64_t frames)
        : reader_(std::move(reader))
        , channels_(channels)
        , rate_(rate)
        , frames_(frames)
    {
    }

    int Channels() const override { return channels_; }
    int FramesPerSecond() const override { return rate_; }
    std::int64_t Frames() const override { return frames_; }

    // Decodes the first chunk, whose time is where the song's frame 0 is.
    bool Begin()
    {
        if (!Decode())
            return false;
        origin_ = heldTime_;
        return true;
    }

    bool Seek(std::int64_t frame) override
    {
        if (frame < 0 || frame >= frames_)
            return false;
        // Media Foundation goes to a point it can decode from, at or before the time asked
        // as a rule; the frames up to the one asked are decoded and dropped. Where it lands
        // after it anyway, it is asked again from further back, and last from the start.
        for (const std::int64_t back : {std::int64_t{0}, std::int64_t{rate_}, std::int64_t{10} * rate_, frame}) {
            const std::int64_t from = std::max<std::int64_t>(frame - back, 0);
            PROPVARIANT position;
            PropVariantInit(&position);
            position.vt = VT_I8;
            // Rounded up: a time within the frame asked, never at the end of the one before,
            // where a decoder that counts frames by whole times would start.
            position.hVal.QuadPart = origin_ + (from * kUnitsPerSecond + rate_ - 1) / rate_;
            const HRESULT moved = reader_->SetCurrentPosition(GUID_NULL, position);
            held_.clear();
            heldAt_ = 0;
            ended_ = false;
            if (FAILED(moved))
                return false;
            // Nothing decoded: it landed past the song's end, after the frame asked too.
            if (!Decode()) {
                if (from == 0)
                    return false;
                continue;
            }
            const std::int64_t landed = FrameAt(heldTime_);
            if (landed <= frame || from == 0) {
                position_ = std::min(landed, frame);
                return Skip(frame - position_);
            }
        }
        return false;
    }

    std::int64_t Read(std::int16_t* samples, std::int64_t frames) override
    {
        frames = std::min(frames, frames_ - position_);
        std::int64_t done = 0;
        while (done < frames && Available() > 0) {
            const std::int64_t take = std::min(frames - done, Available());
            const auto count = static_cast<std::size_t>(take * channels_);
            std::memcpy(samples + done * channels_, held_.data() + heldAt_, count * sizeof(std::int16_t));
            heldAt_ += count;
            done += take;
        }
        position_ += done;
        return done;
    }

private:
    // Frames decoded and not yet read; decodes the next chunk when none are left.
    std::int64_t Available()
    {
        if (heldAt_ == held_.size() && !Decode())
            return 0;
        return static_cast<std::int64_t>((held_.size() - heldAt_) / static_cast<std::size_t>(channels_));
    }

    bool Skip(std::int64_t frames)
    {
        while (frames > 0) {
            const std::int64_t take = std::min(frames, Available());
            if (take == 0)
                return false;
            heldAt_ += static_cast<std::size_t>(take * channels_);
            frames -= take;
        }
        return true;
    }

    std::int64_t FrameAt(LONGLONG time) const
    {
        const LONGLONG since = time - origin_;
        return (since * rate_ + (since >= 0 ? kUnitsPerSecond / 2 : -kUnitsPerSecond / 2)) / kUnitsPerSecond;
    }

    // The next chunk of samples into held_; false at the song's end, or when the file
    // cannot be decoded further.
    bool Decode()
    {
        held_.clear();
        heldAt_ = 0;
        while (!ended_) {
            DWORD flags = 0;
            LONGLONG time = 0;
            ComPtr<IMFSample> sample;
            if (FAILED(reader_->ReadSample(kAudio, 0, nullptr, &flags, &time, &sample))
                || (flags & (MF_SOURCE_READERF_ERROR | MF_SOURCE_READERF_ENDOFSTREAM)) != 0
                || ((flags & MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED) != 0 && !SameFormat())) {
                ended_ = true;
            }
            if (!sample || ended_)
                continue;
            ComPtr<IMFMediaBuffer> buffer;
            BYTE* data = nullptr;
            DWORD length = 0;
            if (FAILED(sample->ConvertToContiguousBuffer(&buffer)) || FAILED(buffer->Lock(&data, nullptr, &length))) {
                ended_ = true;
                continue;
            }
            const std::size_t frameBytes = sizeof(std::int16_t) * static_cast<std::size_t>(channels_);
            held_.resize(length / frameBytes * static_cast<std::size_t>(channels_));
            std::memcpy(held_.data(), data, held_.size() * sizeof(std::int16_t));
            buffer->Unlock();
            if (!held_.empty()) {
                heldTime_ = time;
                return true;
            }
        }
        return false;
    }

    // Whether the samples still come as they did at the start. Another rate or other
    // channels halfway are not the song the steps were placed by: it ends there.
    bool SameFormat()
    {
        ComPtr<IMFMediaType> decoded;
        return SUCCEEDED(reader_->GetCurrentMediaType(kAudio, &decoded)) && FormatOf(*decoded.Get()) == Format{channels_, rate_};
    }

    ComPtr<IMFSourceReader> reader_;
    const int channels_;
    const int rate_;
    const std::int64_t frames_;
    std::int64_t position_ = 0;  // the frame the next Read starts at
    LONGLONG origin_ = 0;        // the time of the song's first frame
    std::vector<std::int16_t> held_;  // one decoded chunk
    std::size_t heldAt_ = 0;          // the first sample of it not read yet
    LONGLONG heldTime_ = 0;           // the time of the chunk's first frame
    bool ended_ = false;
};

} // namespace

OpenedSong OpenMediaFoundationSong(const std::wstring& fileName)
{
    if (std::string problem = StartMediaFoundation(); !problem.empty())
        return {nullptr, std::move(problem)};
    ComPtr<IMFSourceReader> reader;
    if (const HRESULT opened = MFCreateSourceReaderFromURL(fileName.c_str(), nullptr, &reader); FAILED(opened))
        return {nullptr, Reason(opened)};
    return SongFromSourceReader(*reader.Get());
}

OpenedSong SongFromSourceReader(IMFSourceReader& source)
{
    ComPtr<IMFSourceReader> reader(&source);
    if (FAILED(reader->SetStreamSelection(static_cast<DWORD>(MF_SOURCE_READER_ALL_STREAMS), FALSE))
        || FAILED(reader->SetStreamSelection(kAudio, TRUE)))
        return {nullptr, "the file holds no sound"};
    // Only the kind of samples is asked for: the rate and the channels stay the file's own.
    ComPtr<IMFMediaType> wanted;
    if (FAILED(MFCreateMediaType(&wanted)) || FAILED(wanted->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio))
        || FAILED(wanted->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM)) || FAILED(wanted->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16)))
        return {nullptr, "Windows' media decoders are out of memory"};
    if (const HRESULT set = reader->SetCurrentMediaType(kAudio, nullptr, wanted.Get()); FAILED(set))
        return {nullptr, Reason(set)};
    ComPtr<IMFMediaType> decoded;
    if (FAILED(reader->GetCurrentMediaType(kAudio, &decoded)))
        return {nullptr, "Windows has no decoder for this kind of file"};
    const auto [channels, rate] = FormatOf(*decoded.Get());
    if (channels == 0)
        return {nullptr, "Windows has no decoder for this kind of file"};

    PROPVARIANT duration;
    PropVariantInit(&duration);
    std::int64_t frames = 0;
    if (SUCCEEDED(reader->GetPresentationAttribute(static_cast<DWORD>(MF_SOURCE_READER_MEDIASOURCE), MF_PD_DURATION, &duration))) {
        if (duration.vt == VT_UI8)
            frames = static_cast<std::int64_t>((duration.uhVal.QuadPart * static_cast<ULONGLONG>(rate) + kUnitsPerSecond / 2) / kUnitsPerSecond);
        PropVariantClear(&duration);
    }
    // A length unknown to the decoder, or no sound at all, leaves nothing to place steps by.
    if (frames <= 0)
        return {nullptr, "the file holds no sound of known length"};
    auto song = std::make_unique<MediaFoundationSong>(std::move(reader), channels, rate, frames);
    if (!song->Begin())
        return {nullptr, "the file's sound cannot be decoded"};
    return {std::move(song), ""};
}
