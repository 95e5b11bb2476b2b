#pragma once
// The bare timer loop that the playback figures are measured against, and how a run of
// steps is summed up. Standard library and playback/ only, so the Windows timer loop
// (windows/WaitableTimerLoop.cpp, run under Wine) is measured and summed up alike.

#include "bench/Bench.h"
#include "playback/StepTimer.h"
#include "playback/ThreadPriority.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace bench {

struct RunFigures {
    double stepsPerSecond = 0;
    double largestGapMs = 0;
    double lateP50Us = 0;
    double lateP99Us = 0;
};

// A step's lateness is counted from the due time it answers: the latest one at or before it,
// so a skipped step shows as fewer steps a second, not as ever growing lateness.
inline RunFigures Summarise(std::chrono::steady_clock::time_point start, const std::vector<std::chrono::steady_clock::time_point>& stamps,
                            std::chrono::milliseconds interval)
{
    RunFigures figures;
    if (stamps.empty())
        return figures;
    const double intervalUs = std::chrono::duration<double, std::micro>(interval).count();
    std::vector<double> lateness;
    lateness.reserve(stamps.size());
    for (const auto& stamp : stamps) {
        const double since = std::chrono::duration<double, std::micro>(stamp - start).count();
        lateness.push_back(since - std::max(1.0, std::floor(since / intervalUs)) * intervalUs);
    }
    std::chrono::steady_clock::duration largestGap{};
    for (std::size_t i = 1; i < stamps.size(); ++i)
        largestGap = std::max(largestGap, stamps[i] - stamps[i - 1]);
    // Over the time the steps took, so a run that ends just before or after a due time counts the same.
    figures.stepsPerSecond = static_cast<double>(stamps.size()) / std::chrono::duration<double>(stamps.back() - start).count();
    figures.largestGapMs = std::chrono::duration<double, std::milli>(largestGap).count();
    figures.lateP50Us = Percentile(lateness, 0.50);
    figures.lateP99Us = Percentile(std::move(lateness), 0.99);
    return figures;
}

inline std::size_t ExpectedSteps(std::chrono::milliseconds interval, std::chrono::milliseconds length)
{
    return static_cast<std::size_t>(length / interval);
}

struct LoopRun {
    RunFigures figures;
    bool realTime = false;  // whether the system granted the loop real-time priority
};

// The limit of a machine: a timer waited on by a thread at the output thread's priority,
// with nothing between two wake-ups but noting the time in memory set aside beforehand.
// `meanwhile` is what the calling thread does for the run's length (about `length`).
inline LoopRun RunTimerLoop(StepTimer& timer, std::chrono::milliseconds interval, std::chrono::milliseconds length,
                            const std::function<void()>& meanwhile)
{
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> stamps;
    stamps.reserve(ExpectedSteps(interval, length) * 2 + 64);
    Clock::time_point start;
    bool realTime = false;
    // The loop's own until joined: start, stamps and realTime are read only after the join.
    std::thread loop([&] {
        realTime = RequestRealTimePriority();
        start = Clock::now();
        timer.Start(interval);
        while (timer.WaitForStep() == StepTimer::Wake::StepDue)
            if (stamps.size() < stamps.capacity())
                stamps.push_back(Clock::now());
    });
    meanwhile();
    timer.Interrupt();
    loop.join();
    return {Summarise(start, stamps, interval), realTime};
}

// The runs of one kind of loop, printed by their medians.
struct Kind {
    const char* name;
    std::vector<RunFigures> runs;

    double Median(double RunFigures::*field) const
    {
        std::vector<double> values;
        for (const auto& run : runs)
            values.push_back(run.*field);
        return bench::Median(values);
    }
    void Print() const
    {
        std::printf("  %-24s %8.2f steps/s  largest gap %6.3f ms  lateness p50 %6.1f us  p99 %7.1f us   largest gaps:", name,
                    Median(&RunFigures::stepsPerSecond), Median(&RunFigures::largestGapMs), Median(&RunFigures::lateP50Us),
                    Median(&RunFigures::lateP99Us));
        for (const auto& run : runs)
            std::printf(" %.3f", run.largestGapMs);
        std::printf("\n");
    }
};

} // namespace bench
