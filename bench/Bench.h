#pragma once
// A tiny registry: each bench file registers its benchmarks through a static
// bench::Register, and main runs them all, or those whose names are given on the command line.

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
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

// Child mode of the start-up benchmark: shows one window ("bare" or "window") and returns.
int ShowOnce(const std::string& which);

} // namespace bench
