// Loading and saving pattern files of a million and a hundred million steps, each
// against `cp` of the same file in the same run, with the memory a step costs.
#include "bench/Bench.h"

#include "core/Editing.h"
#include "core/Examples.h"
#include "patterns/PatternFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Each figure is the best of this many runs, the same for Ravelon and for cp.
constexpr int kRepeats = 5;

// The first word must be a full path, since posix_spawn does not search PATH. The time runs from
// before the spawn until the child has ended, so starting the process counts too. -1 means it
// could not be started; the child's exit status is not looked at.
double TimeCommand(std::vector<std::string> words)
{
    std::vector<char*> argv;
    // argv points into the strings' own buffers, so `words` must stay untouched until the spawn
    // has returned.
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return bench::SecondsSince(start);
}

double TimeCopy(const std::string& from, const std::string& to)
{
    // Without this, every run after the first would overwrite an existing file instead of creating
    // one. A missing file is no error here.
    std::filesystem::remove(to);
    return TimeCommand({"/bin/cp", from, to});
}

// cp leaves the copy in memory for the system to write some time later; a save
// waits until its file is on the disk. This baseline waits too.
double TimeCopyAndFlush(const std::string& from, const std::string& to)
{
    const double copy = TimeCopy(from, to);
    return copy + TimeCommand({"/bin/sync", to});
}

// Row 0 holds no step, so the table has one row more than there are steps. The seed is fixed, so
// every run of the bench gets the same bytes.
StepTable RandomSteps(int steps)
{
    StepTable table(steps + 1);
    table.ReserveRows(static_cast<std::size_t>(steps) + 1);
    std::vector<std::uint8_t> chunk(1 << 20);
    std::uint32_t state = 2463534242u;
    // Fills the table a chunk of 1,048,576 bytes at a time: a million steps fit in one chunk, a
    // hundred million take 95 full ones and a last one of 385,280.
    for (int done = 0; done < steps;) {
        const int count = std::min(static_cast<int>(chunk.size()), steps - done);
        for (auto& byte : std::span(chunk).first(static_cast<std::size_t>(count))) {
            // A xorshift generator: from a nonzero state it never reaches zero, where it would
            // stick. The top eight bits become the step.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = static_cast<std::uint8_t>(state >> 24);
        }
        table.WriteStepBytes(done + 1, std::span(chunk).first(static_cast<std::size_t>(count)));
        done += count;
    }
    return table;
}

// Keeps the smallest time, because other work on the machine can only lengthen a run.
template <typename Work>
double Best(Work work)
{
    double best = 1e9;
    for (int i = 0; i < kRepeats; ++i)
        best = std::min(best, work());
    return best;
}

// Both limits are inclusive. At a hundred million steps, 1.2 bytes each allows 120,000,000 bytes
// in all. The texts handed to bench::Report spell these numbers out again and must change with
// them.
constexpr double kTimeRatioTarget = 1.5;
constexpr double kBytesPerStepTarget = 1.2;

// The targets are set for a hundred million steps; at a million, starting cp costs more
// than copying, so those figures are shown without a verdict.
enum class Targets { Held, Shown };

void PrintAgainstCopy(const char* what, const char* size, double seconds, double copySeconds, double bytesPerStep)
{
    std::printf("%s %s steps: %.4f s, cp %.4f s, ratio %.1fx, %.2f bytes/step (best of %d)\n", what, size, seconds,
                copySeconds,
                seconds / copySeconds, bytesPerStep, kRepeats);
    std::fflush(stdout);
}

void ReportMemory(const char* what, double bytesPerStep)
{
    bench::Report(std::string("  memory ") + what, bytesPerStep, "bytes/step", "at most 1.2", bytesPerStep <= kBytesPerStepTarget);
}

// Saving comes first because it writes the steps.r that the loads then read. The file stays behind
// for MeasureWholeSequenceEdits.
void MeasureFiles(int steps, const char* size, const std::filesystem::path& folder, Targets targets)
{
    const std::string file = (folder / "steps.r").string();
    const std::string copy = (folder / "copy.r").string();
    const double perStep = 1.0 / steps;

    {
        // The table lives only in this block, so it is destroyed before the loads are measured.
        const StepTable table = RandomSteps(steps);
        bench::ResetPeak();
        // Taken with the table already built, so the peak minus this is only what saving adds. The
        // table's own storage is added back below: 10,000,000 extra bytes over a hundred million
        // steps would add 0.1 byte per step.
        const bench::Memory before = bench::MemoryNow();
        const double save = Best([&] {
            const auto start = std::chrono::steady_clock::now();
            if (!SavePatternFile(table, file).saved)
                std::printf("save failed\n");
            return bench::SecondsSince(start);
        });
        const double extra = static_cast<double>(bench::MemoryNow().peak - before.resident);
        const double cp = Best([&] { return TimeCopy(file, copy); });
        const double bytesPerStep = (static_cast<double>(table.StorageBytes()) + extra) * perStep;
        PrintAgainstCopy("save", size, save, cp, bytesPerStep);
        const double flushed = Best([&] { return TimeCopyAndFlush(file, copy); });
        std::printf("  (cp then sync of the copy %.4f s: save ratio %.1fx against a copy that is on the disk too)\n",
                    flushed, save / flushed);
        // The verdict is on the ratio to cp plus sync, not on the plain cp ratio printed first.
        if (targets == Targets::Held) {
            bench::Report("  save / (cp + sync)", save / flushed, "x", "at most 1.5x", save / flushed <= kTimeRatioTarget);
            ReportMemory("while saving", bytesPerStep);
        }
    }

    double peakPerStep = 0;
    const double load = Best([&] {
        bench::ResetPeak();
        // Read before the table exists, so the peak covers the loaded table as well as any working
        // memory, and nothing needs adding as it does for saving.
        const bench::Memory before = bench::MemoryNow();
        const auto start = std::chrono::steady_clock::now();
        StepTable table;
        if (LoadPatternFile(table, file).status != LoadStatus::Loaded)
            std::printf("load failed\n");
        // Stops the clock before memory is read and before the table is destroyed, so neither
        // counts as loading.
        const double seconds = bench::SecondsSince(start);
        // Later runs may reuse memory the first one freed; the largest peak is the honest one.
        peakPerStep = std::max(peakPerStep, static_cast<double>(bench::MemoryNow().peak - before.resident) * perStep);
        return seconds;
    });
    const double cp = Best([&] { return TimeCopy(file, copy); });
    PrintAgainstCopy("load", size, load, cp, peakPerStep);
    if (targets == Targets::Held) {
        bench::Report("  load / cp", load / cp, "x", "at most 1.5x", load / cp <= kTimeRatioTarget);
        ReportMemory("while loading", peakPerStep);
    }
}

// Needs the steps.r of the latest MeasureFiles call, with the same number of steps.
void MeasureWholeSequenceEdits(int steps, const char* size, const std::filesystem::path& folder)
{
    StepTable table;
    LoadPatternFile(table, (folder / "steps.r").string());
    // All the presses act on one table, so each run after the first starts from what the previous
    // one left.
    const double middle = Best([&] {
        const auto start = std::chrono::steady_clock::now();
        MouseEdit(table, EditButton::Middle, 4, 1);
        return bench::SecondsSince(start);
    });
    // The load's result is not checked above; the row count printed here shows how many steps
    // really arrived.
    std::printf("middle press on %s steps (%d loaded): %.3f s\n", size, table.RowCount() - 1, middle);
    table.SetCells(3, steps / 2, "note");
    // Timed once, not through Best, and on the table as the presses and the note left it.
    const auto start = std::chrono::steady_clock::now();
    ApplyExample(table, Example::Dot);
    std::printf("\"Dot\" over %s steps: %.3f s\n", size, bench::SecondsSince(start));
    std::fflush(stdout);
}

void Run()
{
    // mkdtemp replaces the six X's in place, so the string must be writable, and the folder's path
    // is taken from it only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "ravelon-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::printf("no temporary folder\n");
        return;
    }
    const std::filesystem::path folder = pattern;
    MeasureFiles(1'000'000, "1M", folder, Targets::Shown);
    // Must follow the 1M call: both write the same steps.r, and the edits below expect the hundred
    // million steps.
    MeasureFiles(100'000'000, "100M", folder, Targets::Held);
    MeasureWholeSequenceEdits(100'000'000, "100M", folder);
    std::filesystem::remove_all(folder);
}

const bench::Register registered("pattern-files", Run);

} // namespace
