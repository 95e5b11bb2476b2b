#pragma once
// The song's audio thread: it decodes the song a little ahead, writes it to the sound
// device, and after each write feeds what the device says it plays into the song's
// clock, which it publishes through the SongLink. When the device fails or stops
// taking the song, it says why on the link and tries again about once a second,
// starting the song again where the lights are.
//
// The thread is detached and shares only the link and its own finishing flag: a
// device that hangs holds up this thread alone, never the window's stop.

#include "playback/SongLink.h"

#include <chrono>
#include <memory>
#include <string>

struct SongSetup {
    std::string fileName;
    double offsetMs = 0;
    // The device's name as the sound system knows it.
    std::string device = "default";
};

class SongOutput {
public:
    // What the system's tools (`top -H`, a debugger) call the thread.
    static constexpr const char* kThreadName = "ravelon-audio";
    // Between two tries at a device that failed.
    static constexpr std::chrono::seconds kRetry{1};

    virtual ~SongOutput() = default;
    // After the link's Stop: whether the thread let go of the device within `limit`.
    virtual bool WaitUntilFinished(std::chrono::milliseconds limit) = 0;
};

// Starts the system's audio thread, which plays until link->Stop(). Where the system has
// no sound yet, the link says so at once and the lights go on by the system clock.
std::unique_ptr<SongOutput> StartSongOutput(SongSetup setup, std::shared_ptr<SongLink> link);
