// Playback timing: the player with the system step clock against a plain periodic
// precise QTimer, both measured in the same run against the ideal schedule
// (step k due at start + k x interval).

#include "bench/Bench.h"
#include "playback/Player.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
    double stepsPerSecond = 0;
    double p50Us = 0;
    double p99Us = 0;
    double maxUs = 0;
    double lagMs = 0;  // how far the last step lags the due time of its step number: drift and missed steps
};

// A step's lateness is measured from the due time it answers: the latest one at or before it.
// A clock that drifts shows that as fewer steps a second and as drift; one that stalls, as
// fewer steps and high lateness.
Timing Summarise(Clock::time_point start, std::vector<Clock::time_point> const& stamps, int intervalMs)
{
    const auto interval = std::chrono::duration<double, std::micro>(std::chrono::milliseconds(intervalMs)).count();
    std::vector<double> lateness;
    lateness.reserve(stamps.size());
    for (const auto& stamp : stamps) {
        const double since = std::chrono::duration<double, std::micro>(stamp - start).count();
        const double due = std::max(1.0, std::floor(since / interval)) * interval;
        lateness.push_back(since - due);
    }
    Timing t;
    if (lateness.empty())
        return t;
    // Over the time the steps took, so a run that ends just before or after a due time counts the same.
    t.stepsPerSecond = static_cast<double>(stamps.size()) / std::chrono::duration<double>(stamps.back() - start).count();
    t.lagMs = (std::chrono::duration<double, std::micro>(stamps.back() - start).count() - static_cast<double>(stamps.size()) * interval) / 1000.0;
    std::sort(lateness.begin(), lateness.end());
    const auto at = [&](double q) { return lateness[std::min(lateness.size() - 1, static_cast<std::size_t>(q * static_cast<double>(lateness.size())))]; };
    t.p50Us = at(0.50);
    t.p99Us = at(0.99);
    t.maxUs = lateness.back();
    return t;
}

void RunLoopFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

class StampingHost final : public PlayerHost {
public:
    void PortWrite(std::uint8_t value) override
    {
        stamps.push_back(Clock::now());
        last = value;
    }
    void RefreshStatus() override {}
    void RepaintGrid() override {}
    void ScrollGridToTop() override {}
    void ScrollGridLineDown() override {}

    std::vector<Clock::time_point> stamps;
    std::uint8_t last = 0;
};

Timing MeasurePlayer(int intervalMs, double seconds)
{
    StepTable table;
    StampingHost host;
    host.stamps.reserve(static_cast<std::size_t>(seconds * 1000.0 / intervalMs) + 16);
    Player player(table, host, MakeSystemStepClock());
    player.SetInterval(intervalMs);
    const auto start = Clock::now();
    player.Start();
    RunLoopFor(seconds);
    player.Stop();
    return Summarise(start, host.stamps, intervalMs);
}

Timing MeasurePeriodicQTimer(int intervalMs, double seconds)
{
    std::vector<Clock::time_point> stamps;
    stamps.reserve(static_cast<std::size_t>(seconds * 1000.0 / intervalMs) + 16);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] { stamps.push_back(Clock::now()); });
    const auto start = Clock::now();
    timer.start(intervalMs);
    RunLoopFor(seconds);
    timer.stop();
    return Summarise(start, stamps, intervalMs);
}

void Print(const char* what, const Timing& t)
{
    std::printf("  %-20s %7.1f steps/s  lateness p50 %7.1f us  p99 %7.1f us  max %8.1f us  lag at end %7.1f ms\n", what,
                t.stepsPerSecond, t.p50Us, t.p99Us, t.maxUs, t.lagMs);
}

const bench::Register playbackTiming("playback-timing", [] {
    for (const int interval : {1, 10, 100}) {
        const double seconds = interval == 1 ? 10.0 : 5.0;
        std::printf("interval %d ms, %.0f s each:\n", interval, seconds);
        const Timing player = MeasurePlayer(interval, seconds);
        const Timing baseline = MeasurePeriodicQTimer(interval, seconds);
        Print("player (step clock)", player);
        Print("periodic QTimer", baseline);
        std::printf("  ratio player/QTimer: steps/s %.3fx, p99 lateness %.3fx\n", player.stepsPerSecond / baseline.stepsPerSecond,
                    baseline.p99Us != 0 ? player.p99Us / baseline.p99Us : 0.0);
        std::fflush(stdout);
    }
});

class CountingHost final : public PlayerHost {
public:
    void PortWrite(std::uint8_t value) override { sum += value; }
    void RefreshStatus() override {}
    void RepaintGrid() override {}
    void ScrollGridToTop() override {}
    void ScrollGridLineDown() override {}
    unsigned sum = 0;
};

const bench::Register tickCost("player-tick", [] {
    StepTable table;
    for (int r = 1; r <= 24; ++r)
        table.ByteToStep(r, r);
    CountingHost host;
    Player player(table, host, MakeSystemStepClock());
    constexpr int kTicks = 10'000'000;
    const auto start = Clock::now();
    for (int i = 0; i < kTicks; ++i)
        player.Tick();
    const double seconds = bench::SecondsSince(start);
    std::printf("player tick alone (encode, recording port, wrap): %.4f us per tick (checksum %u)\n", seconds * 1e6 / kTicks, host.sum);
});

} // namespace
