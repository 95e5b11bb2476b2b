// The Windows step timer run under Wine at 1 ms, next to the bare Linux timer loop, the two
// by turns. For information only, with no target: under Wine the Windows timer rests on
// Linux's, so this shows how the Windows code path behaves there, and nothing of Windows'
// own timer resolution (its 15.6 ms default tick, what a high-resolution timer gives).
//
// `make bench` sets RAVELON_WINE_TIMER_LOOP to the command that runs the Windows loop
// (bench/windows/WaitableTimerLoop.cpp) under Wine, when Wine and the Windows build are
// there; otherwise RAVELON_WINE_SKIPPED says why not, and this bench only says so.

#include "bench/Bench.h"
#include "bench/TimerLoop.h"
#include "playback/linux/TimerFdStepTimer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Milliseconds = std::chrono::milliseconds;

constexpr int kRounds = 5;
constexpr Milliseconds kRunLength{4000};
constexpr Milliseconds kInterval{1};

struct WineRun {
    bool measured = false;
    bench::LoopRun run;
    bool raisedSystemTimer = false;
    std::string output;  // what it said, when it measured nothing
};

// One run of the Windows loop under Wine; Wine starts and stops around it, so the other
// benches never share the machine with Wine's background processes.
WineRun RunUnderWine(const std::string& command)
{
    const std::string line = command + " " + std::to_string(kRunLength.count()) + " " + std::to_string(kInterval.count()) + " 2>&1";
    WineRun wine;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) {
        wine.output = "could not start: " + line;
        return wine;
    }
    char buffer[512];
    std::string last;
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        wine.output += buffer;
        last = buffer;
    }
    const int status = ::pclose(pipe);
    int realTime = 0;
    int raised = 0;
    bench::RunFigures& figures = wine.run.figures;
    // The figures are the last line: a new prefix is announced before them.
    wine.measured = status == 0 && std::sscanf(last.c_str(), "%lf %lf %lf %lf %d %d", &figures.stepsPerSecond, &figures.largestGapMs,
                                               &figures.lateP50Us, &figures.lateP99Us, &realTime, &raised) == 6;
    wine.run.realTime = realTime != 0;
    wine.raisedSystemTimer = raised != 0;
    return wine;
}

void Run()
{
    const char* command = std::getenv("RAVELON_WINE_TIMER_LOOP");
    if (command == nullptr || *command == '\0') {
        const char* why = std::getenv("RAVELON_WINE_SKIPPED");
        std::printf("Wine timer: skipped, %s\n", why != nullptr ? why : "RAVELON_WINE_TIMER_LOOP is not set (make bench sets it)");
        return;
    }
    if (!TimerFdStepTimer().IsUsable()) {
        std::printf("Wine timer: skipped, no timerfd on this system to compare with\n");
        return;
    }
    std::printf("runs of %.0f s at 1 ms, %d rounds of: bare Linux loop, Windows loop under Wine (Wine started afresh for each)\n",
                std::chrono::duration<double>(kRunLength).count(), kRounds);
    std::fflush(stdout);
    bench::Kind bare{"bare timerfd loop", {}};
    bench::Kind wine{"Wine: waitable timer", {}};
    WineRun last;
    for (int round = 0; round < kRounds; ++round) {
        TimerFdStepTimer timer;
        bare.runs.push_back(bench::RunTimerLoop(timer, kInterval, kRunLength, [] { std::this_thread::sleep_for(kRunLength); }).figures);
        last = RunUnderWine(command);
        if (!last.measured) {
            std::printf("Wine timer: the Windows loop measured nothing; it said:\n%s\n", last.output.c_str());
            return;
        }
        wine.runs.push_back(last.run.figures);
    }
    std::printf("medians over runs (Wine: informational, no target; not Windows' own timer):\n");
    bare.Print();
    wine.Print();
    std::printf("  Wine: steps per second against the bare loop %.4fx; real-time priority %s; %s\n",
                wine.Median(&bench::RunFigures::stepsPerSecond) / bare.Median(&bench::RunFigures::stepsPerSecond),
                last.run.realTime ? "granted" : "refused",
                last.raisedSystemTimer ? "plain timer, system timer raised to 1 ms" : "high-resolution timer taken");
}

const bench::Register registered("wine-timer", Run);

} // namespace
