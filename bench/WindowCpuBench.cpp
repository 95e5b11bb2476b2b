// What watching costs: the whole process's CPU while the real window follows a 50M-step
// random pattern played by the output thread on the system's timer, at 1 ms and 100 ms a
// step, on the Qt platform the bench runs on. `make bench` runs it offscreen with the rest,
// then again under a real X server (Xvfb), where each repaint goes to the server.

#include "bench/Bench.h"
#include "bench/PlayingWindow.h"
#include "bench/TimerLoop.h"
#include "playback/StepTimer.h"
#include "playback/linux/TimerFdStepTimer.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Milliseconds = std::chrono::milliseconds;

constexpr int kPatternSteps = 50'000'000;
constexpr Milliseconds kRunLength{4000};
constexpr int kRuns = 5;
constexpr double kFastCpuTarget = 5.0;
constexpr double kSlowCpuTarget = 1.0;

double PlayingCpuPercent(bench::PlayingWindow& player, Milliseconds interval)
{
    player.SetInterval(static_cast<int>(interval.count()));
    player.PressOn();
    const double cpuBefore = bench::ProcessCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    bench::RunEventLoopFor(kRunLength);
    const double percent = 100.0 * (bench::ProcessCpuSeconds() - cpuBefore) / bench::SecondsSince(wallBefore);
    player.PressOff();
    return percent;
}

// For scale: the whole process while a bare loop on the output thread's timer runs at 1 ms and
// the window idles. What a thousand wake-ups a second cost this machine, before any watching.
double BareLoopCpuPercent()
{
    TimerFdStepTimer timer;
    double percent = 0;
    bench::RunTimerLoop(timer, Milliseconds(1), kRunLength, [&] {
        const double cpuBefore = bench::ProcessCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        bench::RunEventLoopFor(kRunLength);
        percent = 100.0 * (bench::ProcessCpuSeconds() - cpuBefore) / bench::SecondsSince(wallBefore);
    });
    return percent;
}

void Run()
{
    const bench::TempFolder folder;
    const auto pattern = folder.File("random.r");
    if (!folder.IsUsable() || !bench::WriteRandomPattern(pattern, kPatternSteps)) {
        std::printf("no temporary pattern file\n");
        return;
    }
    bench::PlayingWindow player([] { return MakeSystemStepTimer(); }, 2 * static_cast<std::size_t>(kRunLength.count()) + 64);
    if (!player.Load(pattern)) {
        std::printf("the window did not load the pattern\n");
        return;
    }
    const std::string platform = QGuiApplication::platformName().toStdString();
    // Taking turns, so a busy moment of the machine falls on both alike.
    std::vector<double> fast;
    std::vector<double> slow;
    std::vector<double> bare;
    for (int run = 0; run < kRuns; ++run) {
        bare.push_back(BareLoopCpuPercent());
        fast.push_back(PlayingCpuPercent(player, Milliseconds(1)));
        slow.push_back(PlayingCpuPercent(player, Milliseconds(100)));
    }
    for (const auto& [runs, interval] : {std::pair{&fast, 1}, std::pair{&slow, 100}}) {
        std::printf("  CPU of each %.0f s run at %d ms (%s):", std::chrono::duration<double>(kRunLength).count(), interval, platform.c_str());
        for (const double percent : *runs)
            std::printf(" %.2f %%", percent);
        std::printf("\n");
    }
    std::printf("  (for scale: the whole process with a bare timer loop at 1 ms and the window idle, %.2f %% of one core; "
                "watching 50M steps at 1 ms adds %.2f points to it)\n",
                bench::Median(bare), bench::Median(fast) - bench::Median(bare));
    const double fastCpu = bench::Median(fast);
    const double slowCpu = bench::Median(slow);
    bench::Report("CPU of the whole process, window watching 50M steps at 1 ms, " + platform, fastCpu, "% of one core", "at most 5 %",
                  fastCpu <= kFastCpuTarget);
    bench::Report("CPU of the whole process, window watching 50M steps at 100 ms, " + platform, slowCpu, "% of one core", "at most 1 %",
                  slowCpu <= kSlowCpuTarget);
}

const bench::Register registered("window-cpu", Run);

} // namespace
