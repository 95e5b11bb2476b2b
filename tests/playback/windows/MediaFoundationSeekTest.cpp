// Seeking in a song Windows decodes, against a source reader of our own that lands where
// Windows' decoders of compressed songs land: on the start of a compressed frame, not on
// the frame of sound asked. (Wine's decoders land exactly, so its songs cannot show it.)
#include "playback/SongReader.h"
#include "playback/windows/MediaFoundation.h"
#include "playback/windows/MediaFoundationSong.h"

#include <gtest/gtest.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <wrl/client.h>

#include <cstring>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

constexpr int kRate = 48000;
// Media Foundation counts time in units of 100 ns.
constexpr LONGLONG kUnitsPerSecond = 10'000'000;
// An MP3's frames: 1152 frames of sound each, 24 ms at 48 kHz, so each starts at a whole time.
constexpr std::int64_t kChunk = 1152;
// 115200 frames, 2.4 s. A whole number of chunks, so no sample is shorter than the others.
constexpr std::int64_t kFrames = 100 * kChunk;

// Frame k of the song, in mono, sounds k modulo 30000: any frame read tells where it is.
std::int16_t Sound(std::int64_t frame)
{
    // The same sound returns only after 30000 frames, some 26 chunks, so a seek that is a chunk
    // off cannot pass for the right one.
    return static_cast<std::int16_t>(frame % 30000);
}

// Media Foundation's calls for samples, which the program never makes: looked up in the
// library rather than imported, so that the tests also start where it is missing.
template <typename Call>
Call* MediaFoundationCall(const char* name)
{
    // Finds the library only if the process has already loaded it; it loads nothing and takes no
    // reference.
    HMODULE library = GetModuleHandleW(L"mfplat.dll");
    return library ? reinterpret_cast<Call*>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}

HRESULT CreateSample(IMFSample** sample)
{
    // Looked up at the first call and kept, so a null found then stays: mfplat.dll has to be
    // loaded before that call.
    static auto* const create = MediaFoundationCall<decltype(MFCreateSample)>("MFCreateSample");
    return create ? create(sample) : E_NOTIMPL;
}

HRESULT CreateMemoryBuffer(DWORD bytes, IMFMediaBuffer** buffer)
{
    static auto* const create = MediaFoundationCall<decltype(MFCreateMemoryBuffer)>("MFCreateMemoryBuffer");
    return create ? create(bytes, buffer) : E_NOTIMPL;
}

enum class Landing {
    AtTheChunkBefore,  // as Windows' decoders do
    AtTheChunkAfter,   // as a decoder of a badly indexed file may
};

// A source reader over a made-up song, handing out one chunk per ReadSample. next_ is the frame
// the next sample starts at: SetCurrentPosition puts it on a chunk's start and ReadSample moves it
// on by a chunk, so it stays a multiple of kChunk.
class ChunkedSourceReader final : public IMFSourceReader {
public:
    explicit ChunkedSourceReader(Landing landing) : landing_(landing) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (id != __uuidof(IUnknown) && id != __uuidof(IMFSourceReader)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // Kept in a local, as the member is gone once the object has deleted itself.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetStreamSelection(DWORD, WINBOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStreamSelection(DWORD, WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetNativeMediaType(DWORD, DWORD, IMFMediaType**) override { return E_NOTIMPL; }
    // Gives mono 16-bit PCM whatever was asked for, since SetCurrentMediaType accepts any type and
    // keeps nothing of it.
    HRESULT STDMETHODCALLTYPE GetCurrentMediaType(DWORD, IMFMediaType** type) override
    {
        ComPtr<IMFMediaType> made;
        if (FAILED(MFCreateMediaType(&made)))
            return E_OUTOFMEMORY;
        made->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
        made->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM);
        made->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
        made->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, 1);
        made->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, kRate);
        *type = made.Detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetCurrentMediaType(DWORD, DWORD*, IMFMediaType*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetCurrentPosition(REFGUID, REFPROPVARIANT position) override
    {
        // The division rounds down, so a time cut to whole units can come back a frame early:
        // frame 5000 lies at 1041666.67 units, and 1041666 gives 4999. Either one falls in the
        // chunk that starts at 4608.
        const std::int64_t frame = position.hVal.QuadPart * kRate / kUnitsPerSecond;
        std::int64_t chunk = frame / kChunk * kChunk;
        // A position on a chunk's start stays there; one inside a chunk goes past it, as 5000 goes
        // to 5760. From inside the last chunk this lands on kFrames, where ReadSample has only the
        // end to report.
        if (landing_ == Landing::AtTheChunkAfter && chunk < frame)
            chunk += kChunk;
        next_ = chunk;
        ++seeks_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReadSample(DWORD, DWORD, DWORD*, DWORD* flags, LONGLONG* time, IMFSample** sample) override
    {
        *flags = 0;
        *sample = nullptr;
        // The end is a flag beside S_OK with no sample, not a failure, so a caller has to look at
        // the flags before using the sample.
        if (next_ >= kFrames) {
            *flags = MF_SOURCE_READERF_ENDOFSTREAM;
            return S_OK;
        }
        const std::int64_t frames = std::min(kChunk, kFrames - next_);
        std::vector<std::int16_t> sound(static_cast<std::size_t>(frames));
        for (std::int64_t i = 0; i < frames; ++i)
            sound[static_cast<std::size_t>(i)] = Sound(next_ + i);
        ComPtr<IMFMediaBuffer> buffer;
        ComPtr<IMFSample> made;
        BYTE* data = nullptr;
        const auto bytes = static_cast<DWORD>(sound.size() * sizeof(std::int16_t));
        if (FAILED(CreateMemoryBuffer(bytes, &buffer)) || FAILED(buffer->Lock(&data, nullptr, nullptr)))
            return E_OUTOFMEMORY;
        std::memcpy(data, sound.data(), bytes);
        buffer->Unlock();
        // A new memory buffer has a current length of zero; without this the sample would count as
        // empty although its bytes are written.
        buffer->SetCurrentLength(bytes);
        if (FAILED(CreateSample(&made)) || FAILED(made->AddBuffer(buffer.Get())))
            return E_OUTOFMEMORY;
        *time = next_ * kUnitsPerSecond / kRate;
        // Moved only after the sample's time was taken from it and every step that can fail is
        // past, so a failed call skips no sound.
        next_ += frames;
        *sample = made.Detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Flush(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetServiceForStream(DWORD, REFGUID, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPresentationAttribute(DWORD, REFGUID key, PROPVARIANT* value) override
    {
        if (key != MF_PD_DURATION)
            return MF_E_ATTRIBUTENOTFOUND;
        // 115200 frames come to exactly 24,000,000 units, so the length in frames can be had back
        // without loss, as the test expects of Frames().
        value->vt = VT_UI8;
        value->uhVal.QuadPart = static_cast<ULONGLONG>(kFrames * kUnitsPerSecond / kRate);
        return S_OK;
    }

    int Seeks() const { return seeks_; }

private:
    // Private, so that the object ends only through Release.
    ~ChunkedSourceReader() = default;

    // Starts with the creator's reference, which the test passes to its ComPtr with Attach; a
    // plain assignment would add another that nobody releases.
    LONG references_ = 1;
    const Landing landing_;
    std::int64_t next_ = 0;
    int seeks_ = 0;
};

} // namespace

TEST(MediaFoundationSeek, LandsOnTheFrameAskedWhereverTheDecoderLands)
{
    ASSERT_EQ(StartMediaFoundation(), "");
    for (const Landing landing : {Landing::AtTheChunkBefore, Landing::AtTheChunkAfter}) {
        SCOPED_TRACE(landing == Landing::AtTheChunkBefore ? "at the chunk before" : "at the chunk after");
        ComPtr<ChunkedSourceReader> source;
        source.Attach(new ChunkedSourceReader(landing));
        const OpenedSong opened = SongFromSourceReader(*source.Get());
        ASSERT_NE(opened.reader, nullptr) << opened.problem;
        SongReader& song = *opened.reader;
        EXPECT_EQ(song.Frames(), kFrames);
        // Mid-chunk, on a chunk's start, the first frame, the last.
        for (const std::int64_t frame : {std::int64_t{5000}, 7 * kChunk, std::int64_t{1}, kFrames - 1, std::int64_t{70001}}) {
            SCOPED_TRACE(frame);
            // The count runs on from frame to frame and may include seeks made while opening, so
            // each seek is measured by the difference.
            const int seeksBefore = source->Seeks();
            ASSERT_TRUE(song.Seek(frame));
            // Longer than two chunks: from frame 5000 the read crosses the chunk starts at 5760
            // and 6912. From kFrames - 1 only one frame is left to get.
            std::vector<std::int16_t> sound(3000);
            const std::int64_t read = song.Read(sound.data(), 3000);
            ASSERT_EQ(read, std::min<std::int64_t>(3000, kFrames - frame)) << "reads across chunks, up to the song's end";
            for (std::int64_t i = 0; i < read; ++i)
                ASSERT_EQ(sound[static_cast<std::size_t>(i)], Sound(frame + i)) << "frame " << frame + i;
            // A landing past the frame leaves the sound asked for behind it, to be had only by
            // seeking again, so the number of seeks is checked for this landing alone.
            if (landing == Landing::AtTheChunkBefore) {
                EXPECT_EQ(source->Seeks() - seeksBefore, 1) << "asked once, as it landed before the frame";
            }
        }
    }
}
