#pragma once
// Plays the steps to the port on a thread of its own, so the lights keep time
// whatever the window is doing: painting, a dialog, a long save.
//
// Ownership, one owner per piece of state:
// - The thread owns the schedule (its StepTimer), its position, and the port
//   writer's use; it shares the writer and its own hand-off state with this
//   object, so nothing it touches goes away under it, even when it is held up
//   in the device long after the window has gone.
// - The step bytes stay the window's: the thread reads them only inside the
//   StopGate, which Stop closes. After Stop the thread never reads them again.
// - What crosses threads: the interval (an atomic and the timer's Interrupt),
//   what was played (a PlayedStep word and a counter, both atomics), why the
//   port fails (a PortFailures word, written only by the thread), the
//   window's wake-up (called inside the gate, paced by a DisplayPacer), and
//   whether the thread has finished (a flag under a mutex).

#include "core/StepBytes.h"
#include "playback/PlayedStep.h"
#include "playback/PortFailures.h"
#include "playback/PortWriter.h"
#include "playback/SongLink.h"
#include "playback/StepTimer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class OutputThread {
public:
    // How long Stop waits for a thread that is busy in the device before leaving it to finish alone.
    static constexpr std::chrono::milliseconds kStopGrace{50};
    // What the system's tools (`top -H`, a debugger) call the thread.
    static constexpr const char* kThreadName = "ravelon-output";

    struct Setup {
        StepBytes steps;
        std::shared_ptr<PortWriter> port;
        std::unique_ptr<StepTimer> timer;
        std::chrono::milliseconds interval{100};
        // Called on the output thread, at most once a frame, when there is a new step to show.
        std::function<void()> wakeWindow;
        // With a song, its clock times the steps (see SongSchedule): step 1 is heard at
        // `songOffset` in the song, and the audio thread says through `song` when the song's
        // clock cannot be followed, so the steps go on by the system clock meanwhile.
        std::shared_ptr<SongLink> song = nullptr;
        std::chrono::milliseconds songOffset{0};
    };

    // Starts the thread; the first step falls due one interval from now.
    explicit OutputThread(Setup setup);
    // Stops, as Stop does.
    ~OutputThread();
    OutputThread(const OutputThread&) = delete;
    OutputThread& operator=(const OutputThread&) = delete;

    // The schedule starts again from now with the new interval.
    void SetInterval(std::chrono::milliseconds interval);
    // After it returns the thread reads no step and wakes the window no more. Waits at
    // most kStopGrace for the thread to finish, so what it played last is known.
    void Stop();
    bool HasFinished() const;
    bool WaitUntilFinished(std::chrono::milliseconds limit) const;

    PlayedStep LastPlayed() const;
    // How often the port has started failing in this run, and why it did last.
    PortFailures Failures() const;
    std::uint64_t StepsPlayed() const;
    // The window has looked at what was played; the next step may wake it again.
    void Shown();

private:
    struct Shared;
    static void Run(const std::shared_ptr<Shared>& shared);
    // The steps in time with the song.
    static void RunWithSong(Shared& shared);
    // Plays `row` and tells the window; false when playback stopped before it was read.
    static bool PlayRow(Shared& shared, int row);
    // After a step: wakes the window unless it has yet to look at the last wake-up, or,
    // under the frame rule (steps shorter than a frame), it was woken within this frame.
    static void WakeWindow(Shared& shared, bool frameRule);

    std::shared_ptr<Shared> shared_;
};
