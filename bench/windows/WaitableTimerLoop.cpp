// The Windows step timer in a bare loop, as the Linux timer is measured in the playback
// bench: run under Wine by the Wine timer bench, which reads the one line it prints.
//
//   waitable_timer_loop [run length in ms, default 4000] [interval in ms, default 1]
//
// Prints: steps a second, largest gap (ms), lateness p50 and p99 (us), whether the
// thread got its priority (0/1), whether the timer is a plain one with the system
// timer raised (0/1).
#include "bench/TimerLoop.h"
#include "playback/windows/WaitableStepTimer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    const std::chrono::milliseconds length(argc > 1 ? std::atoi(argv[1]) : 4000);
    const std::chrono::milliseconds interval(argc > 2 ? std::atoi(argv[2]) : 1);
    if (length.count() <= 0 || interval.count() <= 0) {
        std::fprintf(stderr, "usage: %s [run length ms] [interval ms]\n", argv[0]);
        return 2;
    }
    WaitableStepTimer timer;
    if (!timer.IsUsable()) {
        std::fprintf(stderr, "no waitable timer\n");
        return 1;
    }
    const bench::LoopRun run = bench::RunTimerLoop(timer, interval, length, [length] { std::this_thread::sleep_for(length); });
    std::printf("%.3f %.4f %.2f %.2f %d %d\n", run.figures.stepsPerSecond, run.figures.largestGapMs, run.figures.lateP50Us,
                run.figures.lateP99Us, run.realTime ? 1 : 0, timer.RaisedSystemTimer() ? 1 : 0);
    return 0;
}
