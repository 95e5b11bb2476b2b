#pragma once
// Plays the steps in a loop: the window's side of playback. The output thread
// does the playing (see OutputThread); the player starts and stops it, keeps
// the interval, and tells the window what was played since it last looked.

#include "core/PinnedSteps.h"
#include "core/StepTable.h"
#include "playback/OutputThread.h"
#include "playback/PlayedStep.h"
#include "playback/PortWriter.h"
#include "playback/SongLink.h"
#include "playback/SongOutput.h"
#include "playback/StepTimer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class Player {
public:
    static constexpr int kMinInterval = 1;
    static constexpr int kMaxInterval = 1000;
    // The one place an interval is brought into range.
    static int ClampInterval(int milliseconds);

    using TimerFactory = std::function<std::unique_ptr<StepTimer>()>;
    // The song's audio thread of a run; tests and benchmarks may give their own.
    using SongOutputFactory = std::function<std::unique_ptr<SongOutput>(SongSetup, std::shared_ptr<SongLink>)>;

    struct Song {
        std::string fileName;
        // Where step 1 is heard in the song; negative when the steps start before it.
        std::chrono::milliseconds offset{0};
        // The sound device, as the sound system names it.
        std::string device = "default";
        bool operator==(const Song&) const = default;
    };

    explicit Player(TimerFactory makeTimer = MakeSystemStepTimer, SongOutputFactory startSong = StartSongOutput);
    // Stops a run still going: its steps must not be read once their table goes.
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    bool IsRunning() const { return running_ != nullptr; }
    int Interval() const { return interval_; }
    // Clamped to 1..1000 ms; while running the schedule starts again from now.
    void SetInterval(int milliseconds);

    // From the next Start on, the song plays with the steps and its clock times them
    // (nothing: the steps go by the system clock alone).
    void UseSong(std::optional<Song> song) { song_ = std::move(song); }
    const std::optional<Song>& AttachedSong() const { return song_; }
    // What became of the song in this run, or the last one: whether it is down, and why.
    SongLink::Problem SongProblem() const { return songLink_ ? songLink_->CurrentProblem() : SongLink::Problem{}; }
    // The hand-off of this run's song, or the last one's; null without a song.
    const SongLink* SongState() const { return songLink_.get(); }

    // Plays steps 1..RowCount()-1 of `steps` to `port`, the first one interval from now.
    // The table is pinned until Stop (see PinnedSteps): its cells may change meanwhile,
    // its size may not, and it must outlive the run. `wakeWindow` is called on the output thread, at most once a frame, when there is
    // something new to show. Refused (false) while the thread of the last run is still
    // held up by its device (two threads must not share one port), or when the system
    // gives no thread.
    bool Start(StepTable& steps, std::shared_ptr<PortWriter> port, std::function<void()> wakeWindow);
    // The thread starts no further step, and the table is let go; what it played last
    // stays readable through CatchUpWithPlayed (a write held up in the device may still
    // finish after this, with the byte it has already read).
    void Stop();

    struct CatchUp {
        PlayedStep latest;          // step 0 when nothing was played yet
        std::uint32_t stepsSince;   // played since the last catch-up; 0: nothing new
        int previousStep;           // the step shown before, 0 after a start
    };
    // What was played since the window last looked; the window shows `latest`.
    CatchUp CatchUpWithPlayed();

    // The row the next step plays, as far as the window has seen: 1 while stopped.
    int CurrentStep() const;
    // The port's failures in this run, or the last one when stopped.
    PortFailures Failures() const;
    // Steps played in this run, or the last one when stopped.
    std::uint64_t StepsPlayed() const;
    // False while the thread of the stopped run is still held up in its device.
    bool LastRunFinished() const { return !stopped_ || stopped_->HasFinished(); }
    // Lets go of a stopped run whose thread has ended, and with it the port it held: a
    // network output's stream ends when its writer goes. Once the window has caught up,
    // nothing of that run is left to show.
    void ForgetFinishedRun();

private:
    OutputThread* Latest() const { return running_ ? running_.get() : stopped_.get(); }

    void StopSong();

    TimerFactory makeTimer_;
    SongOutputFactory startSong_;
    std::optional<Song> song_;
    std::shared_ptr<SongLink> songLink_;
    std::unique_ptr<SongOutput> songOutput_;
    int interval_ = 100;
    int stepCount_ = 0;
    // Declared before the threads, so the steps stay pinned until after they stop reading.
    std::unique_ptr<PinnedSteps> pinned_;
    std::unique_ptr<OutputThread> running_;
    // The last run after it stopped: its final step is still to be shown, and its thread
    // may still be held up in the device.
    std::unique_ptr<OutputThread> stopped_;
    PlayedStep shown_;
};
