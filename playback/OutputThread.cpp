#include "playback/OutputThread.h"

#include "playback/DisplayPacer.h"
#include "playback/SongSchedule.h"
#include "playback/StopGate.h"
#include "playback/ThreadName.h"
#include "playback/ThreadPriority.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct OutputThread::Shared {
    explicit Shared(Setup setup)
        : steps(setup.steps)
        , port(std::move(setup.port))
        , timer(std::move(setup.timer))
        , wakeWindow(std::move(setup.wakeWindow))
        , song(std::move(setup.song))
        , songOffsetMs(static_cast<double>(setup.songOffset.count()))
        , intervalMs(static_cast<int>(setup.interval.count()))
    {
    }

    // Set before the thread starts and never changed: read freely by both sides.
    const StepBytes steps;
    const std::shared_ptr<PortWriter> port;
    const std::unique_ptr<StepTimer> timer;
    const std::function<void()> wakeWindow;
    const std::shared_ptr<SongLink> song;
    const double songOffsetMs;

    StopGate gate;
    DisplayPacer pacer;
    std::atomic<int> intervalMs;
    std::atomic<bool> intervalChanged{false};
    std::atomic<std::uint64_t> lastPlayed{0};
    std::atomic<std::uint64_t> played{0};
    // Written by the thread alone, when the port starts failing; a PortFailures word.
    std::atomic<std::uint64_t> portFailures{0};

    mutable std::mutex finishMutex;
    mutable std::condition_variable finishedChanged;
    bool finished = false;  // guarded by finishMutex

    // The output thread's own.
    PortState lastState = PortState::Unknown;
    PortFailures failures;
    std::uint32_t serial = 0;
    bool frameRule = false;
};

OutputThread::OutputThread(Setup setup)
    : shared_(std::make_shared<Shared>(std::move(setup)))
{
    // Armed here rather than on the thread, so the first step is one interval after ON
    // however long the thread takes to start. The thread starting after this sees it.
    // With a song, the song's clock arms it (RunWithSong).
    if (!shared_->song)
        shared_->timer->Start(std::chrono::milliseconds(shared_->intervalMs.load()));
    // Detached: a thread held up in the device must never hold up the window. It keeps
    // its share of the state alive and finishes on its own.
    std::thread(Run, shared_).detach();
}

OutputThread::~OutputThread()
{
    Stop();
}

void OutputThread::Run(const std::shared_ptr<Shared>& shared)
{
    Shared& s = *shared;
    NameThisThread(kThreadName);
    RequestRealTimePriority();
    s.frameRule = std::chrono::milliseconds(s.intervalMs.load()) < DisplayPacer::kFrame;
    // A device held open is opened here, by the one thread that uses it. A board that resets
    // when opened is waited for, and the first step then follows one interval after it is
    // ready. Stop ends the wait (the gate), an interval change during it is taken up by the
    // timer's pending interrupt.
    if (s.port->Open([&s] { return s.gate.IsClosed(); }) == PortReady::AfterWait && !s.song)
        s.timer->Start(std::chrono::milliseconds(s.intervalMs.load()));
    if (s.song) {
        RunWithSong(s);
    } else {
        const int stepCount = s.steps.StepCount();
        int step = 0;  // the step played last
        while (stepCount > 0) {
            const StepTimer::Wake wake = s.timer->WaitForStep();
            if (s.gate.IsClosed() || wake == StepTimer::Wake::Failed)
                break;
            if (wake == StepTimer::Wake::Interrupted) {
                if (s.intervalChanged.exchange(false)) {
                    const std::chrono::milliseconds interval(s.intervalMs.load());
                    s.timer->Start(interval);
                    s.frameRule = interval < DisplayPacer::kFrame;
                    // The window may not have seen the last step, held back for the frame at the old
                    // interval; at the new one, the next step could be a second away.
                    WakeWindow(s, false);
                }
                continue;
            }
            step = step % stepCount + 1;
            if (!PlayRow(s, step))
                break;
        }
    }
    // The writer outlives this thread (the stopped run keeps it): the device is let go here.
    s.port->Close();
    {
        const std::lock_guard lock(s.finishMutex);
        s.finished = true;
    }
    s.finishedChanged.notify_all();
}

namespace {

using Nanoseconds = std::chrono::nanoseconds;

// How the next step is timed.
enum class Timing {
    Song,            // by the song's clock
    WaitingForSong,  // the song is starting: no step yet, the thread looks again shortly
    SystemClock,     // the sound failed: one interval after the last step, as without a song
};

// While the song starts, how often the thread looks whether it has.
constexpr std::chrono::milliseconds kSongPoll{2};
// A step woken for, which the song's clock has since moved later by more than this, waits on.
constexpr std::chrono::microseconds kEarly{200};
// At most this many missed steps are passed over at once; the rest at the next step.
constexpr int kMostSkipped = 1'000'000;

} // namespace

void OutputThread::RunWithSong(Shared& s)
{
    const int stepCount = s.steps.StepCount();
    if (stepCount == 0)
        return;
    SongLink& link = *s.song;
    SongSchedule schedule(s.songOffsetMs, s.intervalMs.load());
    SongTimeline timeline;
    std::uint64_t epochSeen = 0;
    const std::int64_t startedAt = MonotonicNanoseconds();
    // When the step played last was due (by whichever clock timed it): the system clock
    // goes on from there when the sound fails. ON, before any step.
    std::int64_t lastDue = startedAt;

    // Which clock times the next steps; a new stream of the song starts its passes afresh.
    const auto refresh = [&](std::int64_t now) {
        link.TryTimeline(timeline);
        const bool live = timeline.epoch != 0 && !link.Down() && now - timeline.lastReading < Nanoseconds(SongLink::kNoProgress).count();
        if (live) {
            if (timeline.epoch != epochSeen) {
                epochSeen = timeline.epoch;
                schedule.NewStream();
                schedule.SongEndsAt(timeline.EndMilliseconds());
            }
            return Timing::Song;
        }
        if (epochSeen == 0 && !link.Down() && now - startedAt < Nanoseconds(SongLink::kNoProgress).count())
            return Timing::WaitingForSong;
        return Timing::SystemClock;
    };
    // When `step` is due, `stepsAfterLast` steps after the one played last.
    const auto dueOf = [&](const SongSchedule& step, Timing timing, std::int64_t stepsAfterLast) -> std::int64_t {
        if (timing == Timing::Song) {
            const double songFrame = step.PositionMs() * timeline.framesPerSecond / 1000.0;
            return timeline.clock.TimeOf(timeline.StreamFrame(step.Pass(), songFrame));
        }
        return lastDue + stepsAfterLast * static_cast<std::int64_t>(s.intervalMs.load()) * 1'000'000;
    };

    bool armed = false;  // the timer is armed for the next step
    bool fired = false;  // and it fell due
    for (;;) {
        const std::int64_t now = MonotonicNanoseconds();
        const Timing timing = refresh(now);
        std::int64_t due = timing == Timing::WaitingForSong ? now + Nanoseconds(kSongPoll).count() : dueOf(schedule, timing, 1);
        if (timing != Timing::WaitingForSong && fired && due <= now + Nanoseconds(kEarly).count()) {
            if (!PlayRow(s, schedule.Row(stepCount)))
                break;
            lastDue = due;
            schedule.Advance();
            link.LightsAt(schedule.PositionMs());
            armed = fired = false;
            continue;
        }
        if (timing != Timing::WaitingForSong && !armed) {
            // A wake-up late past several steps plays the latest of them; the ones before
            // it are passed over, never made up in a burst.
            for (int skipped = 0; skipped < kMostSkipped; ++skipped) {
                SongSchedule following = schedule;
                following.Advance();
                const std::int64_t followingDue = dueOf(following, timing, 2);
                if (followingDue > now)
                    break;
                schedule = following;
                if (timing == Timing::SystemClock)
                    lastDue = due;
                due = followingDue;
            }
        }
        s.timer->StartAt(Nanoseconds(due));
        armed = timing != Timing::WaitingForSong;
        const StepTimer::Wake wake = s.timer->WaitForStep();
        if (s.gate.IsClosed() || wake == StepTimer::Wake::Failed)
            break;
        fired = armed && wake == StepTimer::Wake::StepDue;
        if (wake == StepTimer::Wake::Interrupted && s.intervalChanged.exchange(false)) {
            const std::chrono::milliseconds interval(s.intervalMs.load());
            schedule.ChangeInterval(static_cast<double>(interval.count()));
            s.frameRule = interval < DisplayPacer::kFrame;
            WakeWindow(s, false);
            armed = false;
        }
    }
}

bool OutputThread::PlayRow(Shared& s, int row)
{
    // Inside the gate only for the read: an edit made before it goes out now.
    if (!s.gate.Enter())
        return false;
    const std::uint8_t value = s.steps.Byte(row);
    s.gate.Leave();

    // Outside the gate: a device that hangs here holds up this thread alone.
    const PortState state = s.port->Write(value);
    if (state == PortState::Unavailable && s.lastState != PortState::Unavailable) {
        ++s.failures.count;
        s.failures.error = s.port->LastError();
        // Published before the step: a window that sees the failing step sees why.
        s.portFailures.store(s.failures.Pack(), std::memory_order_release);
    }
    s.lastState = state;
    // Sequentially consistent, as the pacer's flag is: the window either sees this step
    // when it looks, or is woken for it (see DisplayPacer).
    s.lastPlayed.store(PlayedStep{row, value, state, ++s.serial}.Pack(), std::memory_order_seq_cst);
    s.played.store(s.played.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    WakeWindow(s, s.frameRule);
    return true;
}

void OutputThread::WakeWindow(Shared& s, bool frameRule)
{
    if (s.wakeWindow && s.pacer.ShouldWake(std::chrono::steady_clock::now().time_since_epoch(), frameRule) && s.gate.Enter()) {
        s.wakeWindow();
        s.gate.Leave();
    }
}

void OutputThread::SetInterval(std::chrono::milliseconds interval)
{
    shared_->intervalMs.store(static_cast<int>(interval.count()));
    shared_->intervalChanged.store(true);
    shared_->timer->Interrupt();
}

void OutputThread::Stop()
{
    shared_->gate.Close();
    shared_->timer->Interrupt();
    WaitUntilFinished(kStopGrace);
}

bool OutputThread::HasFinished() const
{
    const std::lock_guard lock(shared_->finishMutex);
    return shared_->finished;
}

bool OutputThread::WaitUntilFinished(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(shared_->finishMutex);
    return shared_->finishedChanged.wait_for(lock, limit, [this] { return shared_->finished; });
}

PlayedStep OutputThread::LastPlayed() const
{
    return PlayedStep::Unpack(shared_->lastPlayed.load(std::memory_order_seq_cst));
}

PortFailures OutputThread::Failures() const
{
    return PortFailures::Unpack(shared_->portFailures.load(std::memory_order_acquire));
}

std::uint64_t OutputThread::StepsPlayed() const
{
    return shared_->played.load(std::memory_order_acquire);
}

void OutputThread::Shown()
{
    shared_->pacer.Shown();
}
