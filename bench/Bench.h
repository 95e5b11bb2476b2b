#pragma once
// A tiny registry: each bench file registers its benchmarks through a static
// bench::Register, and main runs them all, or those whose names are given on the command line.
// Beside it, the few helpers every bench file shares: medians, percentiles, and the
// one way a figure is printed against its target.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct Entry {
    std::string name;
    std::function<void()> run;
};

inline std::vector<Entry>& Registry()
{
    static std::vector<Entry> entries;
    return entries;
}

struct Register {
    Register(std::string name, std::function<void()> run) { Registry().push_back({std::move(name), std::move(run)}); }
};

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The value at `fraction` (0..1) of the sorted values; 0 for none.
inline double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto last = values.size() - 1;
    return values[std::min(last, static_cast<std::size_t>(fraction * static_cast<double>(values.size())))];
}

inline double Median(std::vector<double> values)
{
    return Percentile(std::move(values), 0.5);
}

inline double Largest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Resident and peak resident memory of this process, in bytes.
struct Memory {
    std::int64_t resident = 0;
    std::int64_t peak = 0;
};

inline Memory MemoryNow()
{
    Memory memory;
    std::ifstream status("/proc/self/status");
    std::string key;
    std::int64_t kib = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> kib)
            memory.resident = kib * 1024;
        else if (key == "VmHWM:" && status >> kib)
            memory.peak = kib * 1024;
    }
    return memory;
}

// Starts the peak over from the present, so each measurement sees only its own peak.
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A figure that has a target: printed with it, and with a verdict a reader can grep for.
inline void Report(std::string_view label, double value, std::string_view unit, std::string_view target, bool met)
{
    std::printf("%.*s: %.4g%s%.*s (target %.*s) %s\n", static_cast<int>(label.size()), label.data(), value,
                unit.empty() || unit == "x" ? "" : " ", static_cast<int>(unit.size()), unit.data(), static_cast<int>(target.size()),
                target.data(), met ? "ok" : "MISSED");
    std::fflush(stdout);
}

// Child mode of the start-up benchmark: shows one window ("bare" or "window") and returns.
int ShowOnce(const std::string& which);

} // namespace bench
