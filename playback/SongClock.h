#pragma once
// When each frame of a song is heard, on the monotonic clock: a second-order
// delay-locked loop fed with what the sound device says after each write (its time
// stamp, and the frames written minus the delay, which is the frame heard now). A
// sound card's clock is not the monotonic clock, so the loop follows both its phase
// and its rate; steps timed from it stay with the music however far the two clocks
// differ.
//
// Frames are counted along the stream the device plays, from its first frame.
// Belongs to the thread that feeds it (the audio thread); what it estimates crosses
// to the output thread as a SongClock::Estimate (see SongLink).
//
// Nothing here knows the system: any sound API that gives (monotonic time, frames
// heard) pairs can feed it.

#include <chrono>
#include <cstdint>

// Now on the monotonic clock, in ns: the one the steps are timed by (steady_clock's), and
// so the one every reading fed to the loop must be on. The audio thread stamps its
// readings with it and the output thread compares them with it.
inline std::int64_t MonotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class SongClock {
public:
    // Wide enough at first to take up a clock hundreds of ppm off within the first
    // second; narrow after, so a device that reports its position coarsely or late now
    // and then moves the steps by a fraction of a millisecond.
    static constexpr double kLockInBandwidthHz = 2.0;
    static constexpr double kBandwidthHz = 0.5;
    static constexpr std::chrono::seconds kLockInTime{1};
    // A reading this far off is not followed; this many in a row mean the song really
    // moved (the device restarted, the system lost frames) and the loop starts anew
    // from the latest. One alone is a normal glitch of a sound server.
    static constexpr std::chrono::milliseconds kFarOff{5};
    static constexpr int kFarOffInARow = 20;

    // A straight line from frame to time: the loop's view of the song at one moment.
    struct Estimate {
        std::int64_t anchorTime = 0;  // ns on the monotonic clock at which anchorFrame is heard
        double anchorFrame = 0;
        double nanosecondsPerFrame = 0;

        bool Valid() const { return nanosecondsPerFrame > 0; }
        // When `frame` of the stream is (or was) heard.
        std::int64_t TimeOf(double frame) const
        {
            return anchorTime + static_cast<std::int64_t>((frame - anchorFrame) * nanosecondsPerFrame);
        }
        // Which frame is heard at `time`.
        double FrameAt(std::int64_t time) const { return anchorFrame + static_cast<double>(time - anchorTime) / nanosecondsPerFrame; }
    };

    enum class Fed {
        Followed,    // the reading moved the loop
        Anchored,    // the first reading, or the first after Reanchor
        Ignored,     // too far off, or the device has not moved on
        Reanchored,  // the last of kFarOffInARow readings far off: the loop starts anew from it
    };

    // `framesPerSecond` is the rate the device was opened at: the loop starts from it.
    explicit SongClock(double framesPerSecond);

    // A reading: `heardFrame` is heard at `time` (ns on the monotonic clock).
    Fed Feed(std::int64_t time, std::int64_t heardFrame);
    // The next reading anchors the loop afresh, keeping the rate it has learned: the
    // device lost its place (an underrun, a restart).
    void Reanchor() { anchored_ = false; }

    Estimate Current() const { return estimate_; }
    // How often the loop started anew from a reading since it was made (the first anchor not counted).
    int Reanchors() const { return reanchors_; }
    // When the first reading came: the loop has locked in kLockInTime after it.
    std::int64_t FirstReading() const { return firstReading_; }

private:
    void AnchorAt(std::int64_t time, std::int64_t heardFrame);

    Estimate estimate_;
    bool anchored_ = false;
    std::int64_t firstReading_ = 0;
    std::int64_t lastTime_ = 0;
    std::int64_t lastFrame_ = 0;
    int farOffInARow_ = 0;
    int reanchors_ = 0;
    bool everAnchored_ = false;
};
