#include "playback/OutputThread.h"

#include "playback/DisplayPacer.h"
#include "playback/StopGate.h"
#include "playback/ThreadName.h"
#include "playback/ThreadPriority.h"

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
        , intervalMs(static_cast<int>(setup.interval.count()))
    {
    }

    // Set before the thread starts and never changed: read freely by both sides.
    const StepBytes steps;
    const std::shared_ptr<PortWriter> port;
    const std::unique_ptr<StepTimer> timer;
    const std::function<void()> wakeWindow;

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
};

OutputThread::OutputThread(Setup setup)
    : shared_(std::make_shared<Shared>(std::move(setup)))
{
    // Armed here rather than on the thread, so the first step is one interval after ON
    // however long the thread takes to start. The thread starting after this sees it.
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
    const int stepCount = s.steps.StepCount();
    int step = 0;  // the step played last
    PortState lastState = PortState::Unknown;
    PortFailures failures;
    std::uint32_t serial = 0;
    bool frameRule = std::chrono::milliseconds(s.intervalMs.load()) < DisplayPacer::kFrame;
    // A device held open is opened here, by the one thread that uses it. A board that resets
    // when opened is waited for, and the first step then follows one interval after it is
    // ready. Stop ends the wait (the gate), an interval change during it is taken up by the
    // timer's pending interrupt.
    if (s.port->Open([&s] { return s.gate.IsClosed(); }) == PortReady::AfterWait)
        s.timer->Start(std::chrono::milliseconds(s.intervalMs.load()));
    while (stepCount > 0) {
        const StepTimer::Wake wake = s.timer->WaitForStep();
        if (s.gate.IsClosed() || wake == StepTimer::Wake::Failed)
            break;
        if (wake == StepTimer::Wake::Interrupted) {
            if (s.intervalChanged.exchange(false)) {
                const std::chrono::milliseconds interval(s.intervalMs.load());
                s.timer->Start(interval);
                frameRule = interval < DisplayPacer::kFrame;
                // The window may not have seen the last step, held back for the frame at the old
                // interval; at the new one, the next step could be a second away.
                WakeWindow(s, false);
            }
            continue;
        }
        // Inside the gate only for the read: an edit made before it goes out now.
        if (!s.gate.Enter())
            break;
        step = step % stepCount + 1;
        const std::uint8_t value = s.steps.Byte(step);
        s.gate.Leave();

        // Outside the gate: a device that hangs here holds up this thread alone.
        const PortState state = s.port->Write(value);
        if (state == PortState::Unavailable && lastState != PortState::Unavailable) {
            ++failures.count;
            failures.error = s.port->LastError();
            // Published before the step: a window that sees the failing step sees why.
            s.portFailures.store(failures.Pack(), std::memory_order_release);
        }
        lastState = state;
        // Sequentially consistent, as the pacer's flag is: the window either sees this step
        // when it looks, or is woken for it (see DisplayPacer).
        s.lastPlayed.store(PlayedStep{step, value, state, ++serial}.Pack(), std::memory_order_seq_cst);
        s.played.store(s.played.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        WakeWindow(s, frameRule);
    }
    // The writer outlives this thread (the stopped run keeps it): the device is let go here.
    s.port->Close();
    {
        const std::lock_guard lock(s.finishMutex);
        s.finished = true;
    }
    s.finishedChanged.notify_all();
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
