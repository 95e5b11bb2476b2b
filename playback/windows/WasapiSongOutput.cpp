// The song through WASAPI, in shared mode, on the default render device: what the user
// hears from every other program. Event-driven, with a wait that ends within
// kWaitMilliseconds however the device behaves, so the thread notices a stop or a device
// that stopped taking the song.
//
// The device is opened anew for each go at the song: a device that was removed or
// replaced as the default (AUDCLNT_E_DEVICE_INVALIDATED) ends the go, the lights go on by
// the system clock, and the next go finds the new default device. A new default device
// while the old one still plays (DefaultDeviceWatch) ends the go too, and the next
// starts at once, without a word.
#include "playback/SongOutput.h"

#include "playback/SongPass.h"
#include "playback/SongReader.h"
#include "playback/SongThread.h"
#include "playback/ThreadName.h"
#include "playback/windows/ComOnThisThread.h"
#include "playback/windows/DefaultDeviceWatch.h"
#include "playback/windows/ErrorCode.h"
#include "playback/windows/ProAudioThread.h"

#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace {

// 100 ms of buffer, in the 100 ns units WASAPI counts in: a busy machine is ridden out,
// as on other systems. The engine's own period (10 ms on every Windows) paces the writes.
constexpr REFERENCE_TIME kBufferDuration = 1'000'000;
constexpr DWORD kWaitMilliseconds = 20;
// Older systems (Windows 7) refuse these flags; there the song's format must be the
// device's own.
constexpr DWORD kConvertFlags = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;

using Microsoft::WRL::ComPtr;

// For a call that hands out an interface: whatever `to` held goes first.
template <class Interface>
void** Out(ComPtr<Interface>& to)
{
    return reinterpret_cast<void**>(to.ReleaseAndGetAddressOf());
}

// Why the device cannot play, in words for the message line; `otherwise` says what went
// wrong where Windows gives only a code ("failed", "cannot be opened").
std::string DeviceProblem(HRESULT result, const char* otherwise = "failed")
{
    switch (result) {
    case E_NOTFOUND:
        return "this computer has no sound output (no speakers or headphones are set up)";
    case AUDCLNT_E_DEVICE_INVALIDATED:
        return "the sound device was removed or changed";
    case AUDCLNT_E_SERVICE_NOT_RUNNING:
        return "the Windows Audio service is not running";
    case AUDCLNT_E_DEVICE_IN_USE:
        return "another program holds the sound device for itself";
    default:
        return std::string("the sound device ") + otherwise + " (error " + ErrorCode(result) + ")";
    }
}

// The performance counter now, in the 100 ns units IAudioClock gives its stamps in.
std::int64_t CounterNow()
{
    static const std::int64_t frequency = [] {
        LARGE_INTEGER value{};
        QueryPerformanceFrequency(&value);
        return static_cast<std::int64_t>(value.QuadPart);
    }();
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    const auto ticks = static_cast<std::int64_t>(counter.QuadPart);
    return ticks / frequency * 10'000'000 + ticks % frequency * 10'000'000 / frequency;
}

// The default render device, open in shared mode for one song's format.
class RenderStream {
public:
    RenderStream() = default;
    ~RenderStream()
    {
        if (started_)
            client_->Stop();
        if (watch_)
            enumerator_->UnregisterEndpointNotificationCallback(&*watch_);
        if (event_ != nullptr)
            CloseHandle(event_);
    }
    RenderStream(const RenderStream&) = delete;
    RenderStream& operator=(const RenderStream&) = delete;

    // "" when the device plays `song`'s format; else why not.
    std::string Open(const SongReader& song)
    {
        HRESULT result = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator), Out(enumerator_));
        if (FAILED(result))
            return "the sound system cannot be reached (error " + ErrorCode(result) + ")";
        result = enumerator_->GetDefaultAudioEndpoint(eRender, eConsole, device_.ReleaseAndGetAddressOf());
        if (FAILED(result))
            return DeviceProblem(result);

        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = static_cast<WORD>(song.Channels());
        format.nSamplesPerSec = static_cast<DWORD>(song.FramesPerSecond());
        format.wBitsPerSample = 16;
        format.nBlockAlign = static_cast<WORD>(format.nChannels * 2);
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        result = Initialize(format, AUDCLNT_STREAMFLAGS_EVENTCALLBACK | kConvertFlags);
        if (result == E_INVALIDARG)
            result = Initialize(format, AUDCLNT_STREAMFLAGS_EVENTCALLBACK);
        if (result == AUDCLNT_E_UNSUPPORTED_FORMAT)
            return "the sound device does not play " + std::to_string(song.Channels()) + " channels at " + std::to_string(song.FramesPerSecond())
                   + " Hz";
        if (FAILED(result))
            return DeviceProblem(result, "cannot be opened");

        event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (event_ == nullptr)
            return DeviceProblem(HRESULT_FROM_WIN32(GetLastError()), "cannot be opened");
        result = client_->SetEventHandle(event_);
        if (SUCCEEDED(result))
            result = client_->GetBufferSize(&bufferFrames_);
        if (SUCCEEDED(result))
            result = client_->GetService(__uuidof(IAudioRenderClient), Out(render_));
        if (SUCCEEDED(result))
            result = client_->GetService(__uuidof(IAudioClock), Out(clock_));
        if (SUCCEEDED(result))
            result = clock_->GetFrequency(&clockFrequency_);
        if (FAILED(result) || clockFrequency_ == 0)
            return DeviceProblem(result, "cannot be set up");
        // Without the watch the song plays on; only a change of default goes unseen.
        watch_.emplace(event_);
        if (FAILED(enumerator_->RegisterEndpointNotificationCallback(&*watch_)))
            watch_.reset();
        return "";
    }

    // Whether the user chose another default device since the stream opened.
    bool DefaultChanged() const { return watch_ && watch_->Changed(); }

    // Frames the device has room for now; a failure gives its HRESULT.
    HRESULT Room(UINT32& frames) const
    {
        UINT32 padding = 0;
        const HRESULT result = client_->GetCurrentPadding(&padding);
        frames = bufferFrames_ - padding;
        return result;
    }
    HRESULT Write(SongPass& pass, UINT32 frames) const
    {
        BYTE* data = nullptr;
        HRESULT result = render_->GetBuffer(frames, &data);
        if (FAILED(result))
            return result;
        // The engine's buffer holds whole frames of the format given, 16-bit aligned.
        pass.Fill(reinterpret_cast<std::int16_t*>(data), frames);
        return render_->ReleaseBuffer(frames, 0);
    }
    HRESULT Start()
    {
        const HRESULT result = client_->Start();
        started_ = SUCCEEDED(result);
        return result;
    }
    bool Started() const { return started_; }
    UINT32 BufferFrames() const { return bufferFrames_; }
    // Which frame of the stream is heard, and when (the counter in 100 ns units); S_FALSE
    // for a reading the system says came too late to be exact.
    HRESULT Position(double framesPerSecond, std::int64_t& frame, std::int64_t& counter) const
    {
        UINT64 position = 0;
        UINT64 stamp = 0;
        const HRESULT result = clock_->GetPosition(&position, &stamp);
        frame = static_cast<std::int64_t>(static_cast<double>(position) * framesPerSecond / static_cast<double>(clockFrequency_));
        counter = static_cast<std::int64_t>(stamp);
        return result;
    }
    void WaitForRoom() const { WaitForSingleObject(event_, kWaitMilliseconds); }

private:
    HRESULT Initialize(const WAVEFORMATEX& format, DWORD flags)
    {
        // A client whose Initialize failed is not tried again: a fresh one is.
        HRESULT result = device_->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, Out(client_));
        if (SUCCEEDED(result))
            result = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, kBufferDuration, 0, &format, nullptr);
        return result;
    }

    // Released in the reverse order: the stream's services before the client, the
    // client before the device, the device before the enumerator.
    ComPtr<IMMDeviceEnumerator> enumerator_;
    ComPtr<IMMDevice> device_;
    ComPtr<IAudioClient> client_;
    ComPtr<IAudioRenderClient> render_;
    ComPtr<IAudioClock> clock_;
    HANDLE event_ = nullptr;
    std::optional<DefaultDeviceWatch> watch_;  // registered while it holds one
    UINT32 bufferFrames_ = 0;
    UINT64 clockFrequency_ = 0;
    bool started_ = false;
};

// Plays the song from where the lights are until a stop, until the file or the device
// fails (said on the link), or until the user picks another default device.
AfterAttempt PlayUntilFailure(const SongSetup& setup, SongLink& link, std::uint64_t epoch)
{
    SongPass pass(setup, link);
    if (!pass.Opened())
        return AfterAttempt::RetryLater;
    RenderStream device;
    if (const std::string problem = device.Open(pass.Song()); !problem.empty()) {
        link.Fail(problem);
        return AfterAttempt::RetryLater;
    }
    pass.Begin(epoch, MonotonicNanoseconds());
    const double rate = pass.Song().FramesPerSecond();
    const auto fail = [&link](HRESULT result) {
        link.Fail(DeviceProblem(result));
        return AfterAttempt::RetryLater;
    };
    std::int64_t firstPosition = -1;
    while (!link.Stopping()) {
        if (pass.Stuck(MonotonicNanoseconds())) {
            link.Fail("the sound device stopped taking the song");
            return AfterAttempt::RetryLater;
        }
        if (device.DefaultChanged())
            return AfterAttempt::AgainAtOnce;
        UINT32 room = 0;
        if (const HRESULT result = device.Room(room); FAILED(result))
            return fail(result);
        // Ran dry: the engine played silence meanwhile, and the song's place on the device
        // moved; the clock anchors anew, as after an underrun anywhere.
        if (device.Started() && room == device.BufferFrames())
            pass.Restarted();
        if (room > 0) {
            if (const HRESULT result = device.Write(pass, room); FAILED(result))
                return fail(result);
        }
        if (!device.Started()) {
            if (const HRESULT result = device.Start(); FAILED(result))
                return fail(result);
        }
        std::int64_t heard = 0;
        std::int64_t counter = 0;
        const HRESULT result = device.Position(rate, heard, counter);
        if (FAILED(result))
            return fail(result);
        // Nothing is heard before the first frame comes out. The first position that
        // moves is not trusted either: some drivers (Wine's) count the first period as
        // played the moment the stream starts, a period before it is heard; the clock
        // would anchor that far off and take a fifth of a second to find out.
        if (result == S_OK && heard > 0 && firstPosition < 0)
            firstPosition = heard;
        if (result == S_OK && firstPosition >= 0 && heard > firstPosition) {
            // The stamp is on the performance counter; the steps are timed on steady_clock,
            // which MinGW's runtime also reads from the performance counter (clock_gettime's
            // CLOCK_MONOTONIC in winpthreads). The two run at one rate, so the stamp's age
            // on the counter, taken from now on steady_clock, places it exactly, whatever
            // each clock's zero.
            const std::int64_t now = MonotonicNanoseconds();
            const std::int64_t time = now - (CounterNow() - counter) * 100;
            pass.Heard(time, heard, now);
        }
        device.WaitForRoom();
    }
    return AfterAttempt::RetryLater;
}

} // namespace

std::unique_ptr<SongOutput> StartSongOutput(SongSetup setup, std::shared_ptr<SongLink> link)
{
    // The device's name is the Linux sound system's; Windows plays on its default device.
    return StartSongThread(std::move(setup), std::move(link), PlayUntilFailure, [](const std::function<void()>& playAll) {
        NameThisThread(SongOutput::kThreadName);
        // The multithreaded apartment (the thread has no message loop), until the thread
        // ends: every interface a go takes is released as the go ends. Where COM refuses,
        // each go says so, as the device cannot be reached.
        EnterComOnThisThread();
        const ProAudioThread proAudio;
        playAll();
    });
}
