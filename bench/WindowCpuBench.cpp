// What watching costs: the whole process's CPU while the real window follows a 50M-step
// random pattern played by the output thread on the system's timer, at 1 ms and 100 ms a
// step, on the Qt platform the bench runs on. `make bench` runs it offscreen with the rest,
// then again under a real X server (Xvfb), where each repaint goes to the server.
//
// Each interval is one long play, measured slice by slice: a cost that grows the longer the
// window watches shows as a later slice dearer than the first, which a median would hide.

#include "bench/Bench.h"
#include "bench/PlayingWindow.h"
#include "bench/TimerLoop.h"
#include "playback/StepTimer.h"
#include "playback/linux/TimerFdStepTimer.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Milliseconds = std::chrono::milliseconds;
using Seconds = std::chrono::seconds;

constexpr int kPatternSteps = 50'000'000;
constexpr Seconds kSlice{5};
constexpr Seconds kFastPlay{120};
constexpr Seconds kSlowPlay{30};
constexpr double kFastCpuTarget = 5.0;
constexpr double kSlowCpuTarget = 1.0;

// RAVELON_WINDOW_CPU_SECONDS shortens (or lengthens) the 1 ms play, to look at one cause quickly.
Seconds FastPlayLength()
{
    if (const char* seconds = std::getenv("RAVELON_WINDOW_CPU_SECONDS"); seconds && std::atoi(seconds) > 0)
        return Seconds(std::atoi(seconds));
    return kFastPlay;
}

double CpuPercentOver(Milliseconds length)
{
    const double cpuBefore = bench::ProcessCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    bench::RunEventLoopFor(length);
    return 100.0 * (bench::ProcessCpuSeconds() - cpuBefore) / bench::SecondsSince(wallBefore);
}

// One play of `length` from ON to OFF; the CPU of each slice of it.
std::vector<double> PlayingCpuPercents(bench::PlayingWindow& player, Milliseconds interval, Seconds length)
{
    player.SetInterval(static_cast<int>(interval.count()));
    player.PressOn();
    std::vector<double> slices;
    for (auto played = Seconds(0); played < length; played += kSlice)
        slices.push_back(CpuPercentOver(kSlice));
    player.PressOff();
    return slices;
}

// For scale: the whole process while a bare loop on the output thread's timer runs at 1 ms and
// the window idles, as long as the 1 ms play and sliced the same way. What a thousand wake-ups
// a second cost this machine before any watching, and whether that cost itself climbs in a
// long run: where it does, a dear slice of the play is the machine's, not the window's.
std::vector<double> BareLoopCpuPercents(Seconds length)
{
    TimerFdStepTimer timer;
    std::vector<double> slices;
    bench::RunTimerLoop(timer, Milliseconds(1), std::chrono::duration_cast<Milliseconds>(length), [&] {
        for (auto looped = Seconds(0); looped < length; looped += kSlice)
            slices.push_back(CpuPercentOver(kSlice));
    });
    return slices;
}

void PrintSlices(const char* what, const std::vector<double>& slices)
{
    std::printf("  CPU of each %lld s slice of %s:", static_cast<long long>(kSlice.count()), what);
    for (const double percent : slices)
        std::printf(" %.2f", percent);
    std::printf(" %%\n");
}

void Report(const std::vector<double>& slices, int interval, double target, const std::string& platform)
{
    char label[160];
    std::snprintf(label, sizeof label, "a %zu s play at %d ms (%s)", slices.size() * static_cast<std::size_t>(kSlice.count()), interval,
                  platform.c_str());
    PrintSlices(label, slices);
    std::snprintf(label, sizeof label, "CPU of the whole process, window watching 50M steps at %d ms, %s", interval, platform.c_str());
    const std::string name(label);
    std::snprintf(label, sizeof label, "at most %g %% in every slice", target);
    std::printf("  %s, median: %.3g %% of one core\n", name.c_str(), bench::Median(slices));
    bench::Report(name + ", largest slice", bench::Largest(slices), "% of one core", label, bench::Largest(slices) <= target);
}

void Run()
{
    const bench::TempFolder folder;
    const auto pattern = folder.File("random.r");
    if (!folder.IsUsable() || !bench::WriteRandomPattern(pattern, kPatternSteps)) {
        std::printf("no temporary pattern file\n");
        return;
    }
    const Seconds fastPlay = FastPlayLength();
    const auto longest = std::chrono::duration_cast<Milliseconds>(std::max(fastPlay, kSlowPlay));
    bench::PlayingWindow player([] { return MakeSystemStepTimer(); }, 2 * static_cast<std::size_t>(longest.count()) + 64);
    if (!player.Load(pattern)) {
        std::printf("the window did not load the pattern\n");
        return;
    }
    const std::string platform = QGuiApplication::platformName().toStdString();
    const std::vector<double> bare = BareLoopCpuPercents(fastPlay);
    PrintSlices("a bare timer loop at 1 ms as long, the window idle", bare);
    const std::vector<double> fast = PlayingCpuPercents(player, Milliseconds(1), fastPlay);
    const std::vector<double> slow = PlayingCpuPercents(player, Milliseconds(100), kSlowPlay);
    std::printf("  (for scale: the whole process with a bare timer loop at 1 ms and the window idle, median %.2f %%, largest slice "
                "%.2f %% of one core; watching 50M steps at 1 ms adds %.2f points to the median)\n",
                bench::Median(bare), bench::Largest(bare), bench::Median(fast) - bench::Median(bare));
    Report(fast, 1, kFastCpuTarget, platform);
    Report(slow, 100, kSlowCpuTarget, platform);
}

const bench::Register registered("window-cpu", Run);

} // namespace
