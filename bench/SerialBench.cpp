// A serial board at 1 ms, through a pseudo-terminal: steps per second against the bare
// timer loop (the same target as the output thread's), how long a byte takes from
// the write to its arrival on the far side, and how many stale steps a board that
// stopped reading finds when it reads again.

#include "bench/Bench.h"
#include "core/PinnedSteps.h"
#include "core/StepTable.h"
#include "playback/OutputThread.h"
#include "playback/SerialWriter.h"
#include "playback/ThreadPriority.h"
#include "playback/linux/TimerFdStepTimer.h"
#include "support/PseudoTerminal.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRounds = 5;
constexpr auto kRunLength = 4000ms;
constexpr auto kInterval = 1ms;
constexpr double kStepsPerSecondTarget = 0.998;
constexpr std::size_t kMostSteps = 2 * 4000 + 64;
constexpr auto kStall = 6000ms;
// Linux hands each byte written to a pseudo-terminal on at once to its far end's own
// input, which holds this many for a reader that has stopped; nothing on the writer's
// end can count or drop them.
constexpr std::size_t kFarEndHolds = 4095;

// Steps per second over the time the steps took, first to last.
double StepsPerSecond(const std::vector<Clock::time_point>& stamps)
{
    if (stamps.size() < 2)
        return 0;
    return static_cast<double>(stamps.size() - 1) / std::chrono::duration<double>(stamps.back() - stamps.front()).count();
}

double BareLoopStepsPerSecond()
{
    std::vector<Clock::time_point> stamps;
    stamps.reserve(kMostSteps);
    TimerFdStepTimer timer;
    std::thread loop([&] {
        RequestRealTimePriority();
        timer.Start(kInterval);
        while (timer.WaitForStep() == StepTimer::Wake::StepDue)
            if (stamps.size() < stamps.capacity())
                stamps.push_back(Clock::now());
    });
    std::this_thread::sleep_for(kRunLength);
    timer.Interrupt();
    loop.join();
    return StepsPerSecond(stamps);
}

// The serial writer, noting when each byte it took was handed to the line.
class StampingPort final : public PortWriter {
public:
    explicit StampingPort(std::shared_ptr<PortWriter> device)
        : device_(std::move(device))
    {
        steps_.reserve(kMostSteps);
        written_.reserve(kMostSteps);
    }
    PortReady Open(const std::function<bool()>& stopping) override { return device_->Open(stopping); }
    void Close() override { device_->Close(); }
    PortState Write(std::uint8_t value) override
    {
        const auto before = Clock::now();
        const PortState state = device_->Write(value);
        const std::lock_guard lock(mutex_);
        if (steps_.size() < steps_.capacity())
            steps_.push_back(before);
        if (state == PortState::Written && written_.size() < written_.capacity())
            written_.push_back(before);
        return state;
    }

    std::vector<Clock::time_point> Steps() const
    {
        const std::lock_guard lock(mutex_);
        return steps_;
    }
    std::vector<Clock::time_point> Written() const
    {
        const std::lock_guard lock(mutex_);
        return written_;
    }

private:
    const std::shared_ptr<PortWriter> device_;
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> steps_;
    std::vector<Clock::time_point> written_;
};

struct SerialRun {
    double stepsPerSecond = 0;
    std::vector<double> latencyUs;
    bool complete = false;  // every byte written arrived
};

SerialRun PlayToPseudoTerminal(const StepBytes& steps)
{
    PseudoTerminal board;
    auto port = std::make_shared<StampingPort>(std::make_shared<SerialWriter>(board.Device(), SerialWriter::Timing{0ms, 1000ms}));
    std::vector<Clock::time_point> arrivals;
    arrivals.reserve(kMostSteps);
    std::atomic<bool> reading{true};
    // The board's side: notes when each byte arrives.
    std::thread reader([&] {
        while (reading.load()) {
            if (!board.AwaitArrival(20ms))
                continue;
            const auto now = Clock::now();
            for (std::size_t n = board.Take().size(); n > 0 && arrivals.size() < arrivals.capacity(); --n)
                arrivals.push_back(now);
        }
    });
    {
        OutputThread output({steps, port, MakeSystemStepTimer(), kInterval, {}});
        std::this_thread::sleep_for(kRunLength);
        output.Stop();
        output.WaitUntilFinished(1s);
    }
    std::this_thread::sleep_for(50ms);
    reading.store(false);
    reader.join();

    SerialRun run;
    run.stepsPerSecond = StepsPerSecond(port->Steps());
    const std::vector<Clock::time_point> written = port->Written();
    run.complete = written.size() == arrivals.size();
    for (std::size_t i = 0; i < std::min(written.size(), arrivals.size()); ++i)
        run.latencyUs.push_back(std::chrono::duration<double, std::micro>(arrivals[i] - written[i]).count());
    return run;
}

// The board reads for a while, stops for kStall while the steps go on, then reads
// again: what it finds at once is stale (at most one step of it may be fresh).
struct Resume {
    std::size_t playedWhileStopped = 0;
    std::size_t found = 0;
};

Resume StallAndResume(const StepBytes& steps)
{
    PseudoTerminal board;
    OutputThread output({steps, std::make_shared<SerialWriter>(board.Device(), SerialWriter::Timing{0ms, 1000ms}),
                         MakeSystemStepTimer(), kInterval, {}});
    for (const auto until = Clock::now() + 500ms; Clock::now() < until;)
        if (board.AwaitArrival(20ms))
            board.Take();
    const auto before = output.StepsPlayed();
    std::this_thread::sleep_for(kStall);
    Resume resume;
    resume.playedWhileStopped = output.StepsPlayed() - before;
    // Until the line is quiet for a fraction of a step: the reader's side hands on the
    // rest of what it holds within microseconds of the first read.
    do {
        resume.found += board.Take().size();
        std::this_thread::sleep_for(200us);
    } while (board.AwaitArrival(0ms));
    output.Stop();
    output.WaitUntilFinished(1s);
    return resume;
}

void Run()
{
    StepTable table(257);
    for (int value = 0; value < 256; ++value)
        table.ByteToStep(value, value + 1);
    std::optional<PinnedSteps> pinned(std::in_place, table);
    const StepBytes steps = pinned->Bytes();
    std::vector<double> bare;
    std::vector<double> serial;
    std::vector<double> latencyUs;
    bool complete = true;
    std::printf("runs of %.0f s at 1 ms, %d rounds of: bare timerfd loop, serial writer to a pseudo-terminal\n",
                std::chrono::duration<double>(kRunLength).count(), kRounds);
    std::fflush(stdout);
    for (int round = 0; round < kRounds; ++round) {
        bare.push_back(BareLoopStepsPerSecond());
        SerialRun run = PlayToPseudoTerminal(steps);
        serial.push_back(run.stepsPerSecond);
        complete = complete && run.complete;
        latencyUs.insert(latencyUs.end(), run.latencyUs.begin(), run.latencyUs.end());
    }
    pinned.reset();
    std::printf("medians: bare loop %.2f steps/s, serial %.2f steps/s; every byte written arrived: %s\n", bench::Median(bare),
                bench::Median(serial), complete ? "yes" : "NO");
    const double ratio = bench::Median(serial) / bench::Median(bare);
    bench::Report("steps per second at 1 ms, serial through a pseudo-terminal / bare loop", ratio, "x", "at least 0.998x",
                  ratio >= kStepsPerSecondTarget);
    std::printf("write to arrival, over %zu bytes (the reader's wake-up included): p50 %.0f us, p99 %.0f us, max %.0f us\n",
                latencyUs.size(), bench::Percentile(latencyUs, 0.50), bench::Percentile(latencyUs, 0.99), bench::Largest(latencyUs));

    pinned.emplace(table);
    const Resume resume = StallAndResume(pinned->Bytes());
    pinned.reset();
    // No target: a pseudo-terminal tells the writer nothing of what its far end holds, so
    // this is what a stand-in that stops reading must drop itself. A UART or USB board
    // says what it holds, and the writer skips steps once nothing has gone out for a few ms.
    std::printf("stale steps a board finds on reading again after a stop of %.0f s (%zu steps played meanwhile): %zu; "
                "its own side holds up to %zu of them, out of any writer's reach (no target: a pseudo-terminal cannot "
                "be guarded from the writer's side)\n",
                std::chrono::duration<double>(kStall).count(), resume.playedWhileStopped, resume.found, kFarEndHolds);
}

const bench::Register registered("serial", Run);

} // namespace
