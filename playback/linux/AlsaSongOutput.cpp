// The song through ALSA, on the device the user's sound setup calls "default" (which
// reaches PipeWire and PulseAudio through their ALSA plugins). Non-blocking, so the
// thread notices a stop or a device that stopped taking the song within a poll.
#include "playback/SongOutput.h"

#include "playback/SongPass.h"
#include "playback/SongReader.h"
#include "playback/SongThread.h"
#include "playback/ThreadName.h"
#include "playback/ThreadPriority.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// Short periods keep the song's clock fed often; a long buffer rides out a busy machine.
constexpr unsigned kPeriodMicroseconds = 10'000;
constexpr unsigned kBufferMicroseconds = 100'000;
// How long one wait for room in the buffer lasts at most, so a stop is seen soon.
constexpr int kPollMilliseconds = 20;

std::string AlsaText(int error)
{
    return snd_strerror(error);
}

// The device, open and set up for one song, closed when it goes.
class Pcm {
public:
    ~Pcm()
    {
        if (pcm_ != nullptr) {
            snd_pcm_drop(pcm_);
            snd_pcm_close(pcm_);
        }
    }

    // "" when the device plays `song`'s format; else why not.
    std::string Open(const std::string& device, const SongReader& song)
    {
        if (const int error = snd_pcm_open(&pcm_, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK); error < 0) {
            pcm_ = nullptr;
            return "the sound device \"" + device + "\" cannot be opened: " + AlsaText(error);
        }
        snd_pcm_hw_params_t* hw = nullptr;
        snd_pcm_hw_params_alloca(&hw);
        unsigned rate = static_cast<unsigned>(song.FramesPerSecond());
        unsigned buffer = kBufferMicroseconds;
        unsigned period = kPeriodMicroseconds;
        int error = snd_pcm_hw_params_any(pcm_, hw);
        if (error >= 0)
            error = snd_pcm_hw_params_set_rate_resample(pcm_, hw, 1);
        if (error >= 0)
            error = snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
        if (error >= 0)
            error = snd_pcm_hw_params_set_format(pcm_, hw, SND_PCM_FORMAT_S16);
        if (error >= 0)
            error = snd_pcm_hw_params_set_channels(pcm_, hw, static_cast<unsigned>(song.Channels()));
        if (error >= 0)
            error = snd_pcm_hw_params_set_rate(pcm_, hw, rate, 0);
        if (error >= 0)
            error = snd_pcm_hw_params_set_buffer_time_near(pcm_, hw, &buffer, nullptr);
        if (error >= 0)
            error = snd_pcm_hw_params_set_period_time_near(pcm_, hw, &period, nullptr);
        if (error >= 0)
            error = snd_pcm_hw_params(pcm_, hw);
        if (error < 0)
            return "the sound device \"" + device + "\" does not play " + std::to_string(song.Channels()) + " channels at "
                   + std::to_string(rate) + " Hz: " + AlsaText(error);
        snd_pcm_hw_params_get_period_size(hw, &periodFrames_, nullptr);
        snd_pcm_hw_params_get_buffer_size(hw, &bufferFrames_);

        snd_pcm_sw_params_t* sw = nullptr;
        snd_pcm_sw_params_alloca(&sw);
        error = snd_pcm_sw_params_current(pcm_, sw);
        // Time stamps on the monotonic clock, which the steps are timed on; ALSA's default
        // is the wall clock, which the user or the network may set.
        if (error >= 0)
            error = snd_pcm_sw_params_set_tstamp_mode(pcm_, sw, SND_PCM_TSTAMP_ENABLE);
        if (error >= 0)
            error = snd_pcm_sw_params_set_tstamp_type(pcm_, sw, SND_PCM_TSTAMP_TYPE_MONOTONIC);
        // The song starts as soon as its first period is written.
        if (error >= 0)
            error = snd_pcm_sw_params_set_start_threshold(pcm_, sw, periodFrames_);
        if (error >= 0)
            error = snd_pcm_sw_params_set_avail_min(pcm_, sw, periodFrames_);
        if (error >= 0)
            error = snd_pcm_sw_params(pcm_, sw);
        if (error < 0)
            return "the sound device \"" + device + "\" cannot be set up: " + AlsaText(error);
        return "";
    }

    snd_pcm_t* Get() const { return pcm_; }
    snd_pcm_uframes_t PeriodFrames() const { return periodFrames_; }

private:
    snd_pcm_t* pcm_ = nullptr;
    snd_pcm_uframes_t periodFrames_ = 0;
    snd_pcm_uframes_t bufferFrames_ = 0;
};

// An underrun (or a system suspend) loses the device's place, not the song: it starts
// again, and the song's clock anchors anew. False for any other error.
bool Recover(snd_pcm_t* pcm, int error, SongPass& pass)
{
    if (error != -EPIPE && error != -ESTRPIPE)
        return false;
    if (snd_pcm_recover(pcm, error, 1) < 0)
        return false;
    pass.Restarted();
    return true;
}

// Plays the song from where the lights are until a stop, or until the file or the device
// fails (said on the link).
AfterAttempt PlayUntilFailure(const SongSetup& setup, SongLink& link, std::uint64_t epoch)
{
    SongPass pass(setup, link);
    if (!pass.Opened())
        return AfterAttempt::RetryLater;
    const SongReader& song = pass.Song();
    Pcm pcm;
    if (const std::string problem = pcm.Open(setup.device, song); !problem.empty()) {
        link.Fail(problem);
        return AfterAttempt::RetryLater;
    }
    pass.Begin(epoch, MonotonicNanoseconds());

    const snd_pcm_uframes_t period = pcm.PeriodFrames();
    std::vector<std::int16_t> samples(period * static_cast<std::size_t>(song.Channels()));
    std::vector<pollfd> fds(static_cast<std::size_t>(std::max(1, snd_pcm_poll_descriptors_count(pcm.Get()))));
    fds.resize(static_cast<std::size_t>(snd_pcm_poll_descriptors(pcm.Get(), fds.data(), static_cast<unsigned>(fds.size()))));
    snd_pcm_status_t* status = nullptr;
    snd_pcm_status_alloca(&status);
    std::int64_t written = 0;
    // Frames filled but not yet taken by the device (it had no room for all of them).
    snd_pcm_uframes_t pending = 0;
    while (!link.Stopping()) {
        if (pass.Stuck(MonotonicNanoseconds())) {
            link.Fail("the sound device \"" + setup.device + "\" stopped taking the song");
            return AfterAttempt::RetryLater;
        }
        const snd_pcm_sframes_t room = snd_pcm_avail_update(pcm.Get());
        if (room < 0 && !Recover(pcm.Get(), static_cast<int>(room), pass)) {
            link.Fail("the sound device \"" + setup.device + "\" failed: " + AlsaText(static_cast<int>(room)));
            return AfterAttempt::RetryLater;
        }
        if (room < static_cast<snd_pcm_sframes_t>(period)) {
            // The device's own reading of what woke the poll: a plugin's descriptor may
            // stay ready until the device has seen it, and the thread would spin.
            if (::poll(fds.data(), fds.size(), kPollMilliseconds) > 0) {
                unsigned short events = 0;
                snd_pcm_poll_descriptors_revents(pcm.Get(), fds.data(), static_cast<unsigned>(fds.size()), &events);
            }
            continue;
        }
        if (pending == 0) {
            pass.Fill(samples.data(), static_cast<std::int64_t>(period));
            pending = period;
        }
        const std::int16_t* from = samples.data() + (period - pending) * static_cast<std::size_t>(song.Channels());
        const snd_pcm_sframes_t taken = snd_pcm_writei(pcm.Get(), from, pending);
        if (taken == -EAGAIN)
            continue;
        if (taken < 0) {
            if (!Recover(pcm.Get(), static_cast<int>(taken), pass)) {
                link.Fail("the sound device \"" + setup.device + "\" failed: " + AlsaText(static_cast<int>(taken)));
                return AfterAttempt::RetryLater;
            }
            continue;
        }
        pending -= static_cast<snd_pcm_uframes_t>(taken);
        written += taken;
        // What is heard now: the frames written less those still to come out.
        if (snd_pcm_status(pcm.Get(), status) < 0 || snd_pcm_status_get_state(status) != SND_PCM_STATE_RUNNING)
            continue;
        snd_htimestamp_t stamp{};
        snd_pcm_status_get_htstamp(status, &stamp);
        const std::int64_t now = MonotonicNanoseconds();
        std::int64_t time = static_cast<std::int64_t>(stamp.tv_sec) * 1'000'000'000 + stamp.tv_nsec;
        // A device that gives no stamp, or one on another clock, is read as of now.
        if (time <= 0 || std::llabs(now - time) > 1'000'000'000)
            time = now;
        pass.Heard(time, written - snd_pcm_status_get_delay(status), now);
    }
    return AfterAttempt::RetryLater;
}

} // namespace

std::unique_ptr<SongOutput> StartSongOutput(SongSetup setup, std::shared_ptr<SongLink> link)
{
    return StartSongThread(std::move(setup), std::move(link), PlayUntilFailure, [](const std::function<void()>& playAll) {
        NameThisThread(SongOutput::kThreadName);
        // Below the output thread: a step never waits for a period to be written.
        RequestRealTimePriorityBelowOutput();
        playAll();
    });
}
