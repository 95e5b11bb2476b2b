// What the progress dialog costs a load or a save: the window's way (the dialog,
// and for a load the copy that makes Cancel possible) against the bare pattern
// file calls, in alternating runs on the same file, for a hundred million steps
// and for the longest sequence there is (2^31 - 2 steps, where the dialog shows).
// Beside it, the peak memory of a cancellable load.
#include "bench/Bench.h"

#include "patterns/PatternFile.h"
#include "ui/FileWorkProgress.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Saves wait for the disk, whose pace varies from run to run; the medians of many
// alternating runs keep that out of the ratio.
constexpr int kRounds = 7;
constexpr double kCostTarget = 1.05;

// A file of random steps, written in chunks so that making it needs no table.
bool WriteRandomFile(const std::string& name, std::int64_t steps)
{
    std::ofstream out(name, std::ios::binary);
    std::vector<char> chunk(std::size_t{1} << 20);
    std::uint32_t state = 2463534242u;
    for (std::int64_t done = 0; done < steps;) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(chunk.size()), steps - done));
        for (std::size_t i = 0; i < count; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            chunk[i] = static_cast<char>(state >> 24);
        }
        out.write(chunk.data(), static_cast<std::streamsize>(count));
        done += static_cast<std::int64_t>(count);
    }
    return out.good();
}

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return bench::SecondsSince(start);
}

// Medians of alternating runs: bare first, then the window's way, kRounds times.
struct Pair {
    double bare = 0;
    double withProgress = 0;
};

Pair Alternate(const std::function<void()>& bare, const std::function<void()>& withProgress)
{
    std::vector<double> bareRuns;
    std::vector<double> progressRuns;
    for (int round = 0; round < kRounds; ++round) {
        bareRuns.push_back(Seconds(bare));
        progressRuns.push_back(Seconds(withProgress));
    }
    return {bench::Median(bareRuns), bench::Median(progressRuns)};
}

void Print(const char* what, const char* size, const Pair& pair)
{
    std::printf("%s %s steps: bare %.3f s, with progress %.3f s (median of %d)\n", what, size, pair.bare, pair.withProgress, kRounds);
    bench::Report(std::string("  ") + what + " with progress / bare", pair.withProgress / pair.bare, "x", "at most 1.05x",
                  pair.withProgress / pair.bare <= kCostTarget);
}

// Whether to time the load with the dialog shown from the start, too: only for a
// sequence long enough that a slower disk would show it anyway.
enum class ShownThroughout { No, Yes };

void Measure(std::int64_t steps, const char* size, const std::filesystem::path& folder, ShownThroughout shownThroughout)
{
    const std::string file = (folder / "steps.r").string();
    const std::string saved = (folder / "saved.r").string();
    if (!WriteRandomFile(file, steps)) {
        std::printf("could not write %s\n", file.c_str());
        return;
    }
    const FileWorkPace pace;
    const auto loadBare = [&] {
        StepTable table;
        if (LoadPatternFile(table, file).status != LoadStatus::Loaded)
            std::printf("load failed\n");
    };
    const auto loadWithProgress = [&] {
        StepTable table;
        const FileWorkProgress progress(nullptr, FileWorkProgress::Work::Load, pace);
        if (LoadPatternFile(table, file, progress.Progress()).status != LoadStatus::Loaded)
            std::printf("load failed\n");
    };
    Print("load", size, Alternate(loadBare, loadWithProgress));
    // Loads here may be quicker than the half second the dialog waits; shown from the
    // start, it costs what it would cost a load from a slow disk.
    FileWorkPace shownAtOnce;
    shownAtOnce.showAfter = std::chrono::milliseconds(0);
    if (shownThroughout == ShownThroughout::Yes)
        Print("load, dialog shown throughout,", size, Alternate(loadBare, [&] {
              StepTable table;
              const FileWorkProgress progress(nullptr, FileWorkProgress::Work::Load, shownAtOnce);
              LoadPatternFile(table, file, progress.Progress());
          }));

    {
        StepTable table;
        LoadPatternFile(table, file);
        Print("save", size, Alternate([&] { SavePatternFile(table, saved); },
                                      [&] {
                                          const FileWorkProgress progress(nullptr, FileWorkProgress::Work::Save, pace);
                                          SavePatternFile(table, saved, progress.Progress());
                                      }));
        std::filesystem::remove(saved);

        // Over a table that already holds as many steps, a cancellable load holds both
        // sequences until it ends; a Cancel half way drops the new one.
        const auto perStep = 1.0 / static_cast<double>(steps);
        bench::ResetPeak();
        const std::int64_t before = bench::MemoryNow().resident;
        {
            const FileWorkProgress progress(nullptr, FileWorkProgress::Work::Load, pace);
            LoadPatternFile(table, file, progress.Progress());
        }
        std::printf("  peak memory of a cancellable load over %s steps: %.2f bytes/step of the file beyond what the table held\n", size,
                    static_cast<double>(bench::MemoryNow().peak - before) * perStep);
    }
    bench::ResetPeak();
    const std::int64_t before = bench::MemoryNow().resident;
    loadWithProgress();
    std::printf("  peak memory of a cancellable load into the start-up table: %.2f bytes/step\n",
                static_cast<double>(bench::MemoryNow().peak - before) / static_cast<double>(steps));
    std::fflush(stdout);
    std::filesystem::remove(file);
}

void Run()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ravelon-progress-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::printf("no temporary folder\n");
        return;
    }
    const std::filesystem::path folder = pattern;
    Measure(100'000'000, "100M", folder, ShownThroughout::No);
    Measure(StepTable::kMaxSteps, "2^31-2", folder, ShownThroughout::Yes);
    std::filesystem::remove_all(folder);
}

const bench::Register registered("file-progress", Run);

} // namespace
