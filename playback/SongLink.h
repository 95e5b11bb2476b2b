#pragma once
// What passes between a song's audio thread and the output thread, and what the window
// reads of the song: one small hand-off, shared by the three.
//
// - The timeline (where the stream stands in the song, and the song's clock) is written
//   by the audio thread alone after every period and read by the output thread before
//   every step, through a SeqLocked: neither ever waits on the other.
// - Whether the sound is down is an atomic flag the audio thread sets and clears; why it
//   went down is a text under a mutex that only the audio thread (rarely: when the
//   sound fails) and the window take. The output thread never takes it.
// - Where the lights stand in the song is an atomic the output thread writes after each
//   step and the audio thread reads when it starts the song again.
// - Stopping is an atomic flag and a condition the window sets and the audio thread
//   waits on between tries; the output thread never touches them.

#include "playback/SeqLocked.h"
#include "playback/SongClock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

// Where the stream the device plays stands in the song. The first pass plays the song
// from firstFrame to its end; each later pass from loopFrame (step 1's place) to its end.
// Song frames before 0 are silence.
struct SongTimeline {
    std::uint64_t epoch = 0;  // a new number each time the song (re)starts; 0: not yet
    double framesPerSecond = 0;
    double firstFrame = 0;
    double loopFrame = 0;
    double endFrame = 0;
    SongClock::Estimate clock;
    std::int64_t lastReading = 0;  // when the device last said where it is, ns monotonic

    // The stream's frame that plays `songFrame` in pass `pass` of this stream.
    double StreamFrame(std::int64_t pass, double songFrame) const
    {
        if (pass == 0)
            return songFrame - firstFrame;
        return (endFrame - firstFrame) + static_cast<double>(pass - 1) * (endFrame - loopFrame) + (songFrame - loopFrame);
    }
    double EndMilliseconds() const { return endFrame * 1000.0 / framesPerSecond; }
};

class SongLink {
public:
    // A device that has not moved on for this long has failed: the lights go on by the system clock.
    static constexpr std::chrono::seconds kNoProgress{1};

    struct Problem {
        std::uint32_t failures = 0;  // how often the sound went down in this run
        bool down = false;
        std::string why;             // why it went down last
    };

    explicit SongLink(double lightsFromMilliseconds)
        : lightsNextMs_(lightsFromMilliseconds)
    {
    }

    // Audio thread.
    void Publish(const SongTimeline& timeline)
    {
        timeline_.Store(timeline);
        down_.store(false, std::memory_order_release);
    }
    void Fail(std::string why)
    {
        {
            const std::lock_guard lock(problemMutex_);
            if (!down_.load(std::memory_order_relaxed) || why != why_)
                ++failures_;
            why_ = std::move(why);
        }
        down_.store(true, std::memory_order_release);
    }
    // Waits up to `pause` for a stop; true when stopping.
    bool WaitForStop(std::chrono::milliseconds pause)
    {
        std::unique_lock lock(stopMutex_);
        return stopped_.wait_for(lock, pause, [this] { return stopping_.load(); });
    }
    bool Stopping() const { return stopping_.load(std::memory_order_acquire); }
    // Figures for the benches, counted by the audio thread.
    std::atomic<int> reanchors{0};
    std::atomic<int> underruns{0};

    // Output thread.
    bool TryTimeline(SongTimeline& timeline) const { return timeline_.TryLoad(timeline); }
    bool Down() const { return down_.load(std::memory_order_acquire); }
    void LightsAt(double milliseconds) { lightsNextMs_.store(milliseconds, std::memory_order_release); }
    // Audio thread: where the song starts again, the place of the lights' next step.
    double LightsNext() const { return lightsNextMs_.load(std::memory_order_acquire); }

    // Window.
    void Stop()
    {
        {
            const std::lock_guard lock(stopMutex_);
            stopping_.store(true);
        }
        stopped_.notify_all();
    }
    Problem CurrentProblem() const
    {
        const std::lock_guard lock(problemMutex_);
        return {failures_, down_.load(std::memory_order_acquire), why_};
    }

private:
    SeqLocked<SongTimeline> timeline_;
    std::atomic<bool> down_{false};
    std::atomic<double> lightsNextMs_;
    mutable std::mutex problemMutex_;
    std::uint32_t failures_ = 0;  // guarded by problemMutex_
    std::string why_;             // guarded by problemMutex_
    std::mutex stopMutex_;
    std::condition_variable stopped_;
    std::atomic<bool> stopping_{false};
};
