#pragma once
// The fake sound card (support/linux/FakeSoundCard.cpp) as the song tests and benches use
// it on every system: its configuration, a generated song whose samples carry their frame
// numbers, the card's record of when each was heard, and the steps judged against it.
// Where the configuration file lives and how ALSA is pointed at it is the system's
// (FakeSoundCardSetup.h in support/linux/ and support/windows/).

#include "core/StepTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fakecard {

// A pattern whose every step's byte is its row, so the record tells which step went out.
inline StepTable NumberedSteps(int count)
{
    StepTable steps;
    steps.SetRowCount(count + 1);
    for (int row = 1; row <= count; ++row) {
        for (int bit = 0; bit < 8; ++bit)
            steps.SetCells(bit + 1, row, ((row >> bit) & 1) != 0 ? "X" : "");
    }
    return steps;
}

constexpr int kRate = 48000;
// The record holds every frame whose number is a multiple of this: one a millisecond.
constexpr std::uint32_t kRecordEvery = 48;

struct Settings {
    double ppm = 0;
    double latencyMs = 20;
    int stallAtMs = -1;
    int stallMs = 0;
};

struct Heard {
    std::int64_t time;   // ns, monotonic
    std::uint32_t frame; // the song's frame
};

// The card's ALSA configuration: it becomes the default device. Paths as the card (a
// native library) sees them; `clock` is the host clock it times and records on
// ("monotonic", or "raw" for CLOCK_MONOTONIC_RAW).
inline std::string Configuration(const Settings& settings, const std::string& plugin, const std::string& folder, const std::string& clock = "monotonic")
{
    std::string text = "pcm_type.ravelon_fake { lib \"" + plugin + "\" }\n";
    text += "pcm.!default { type ravelon_fake ppm " + std::to_string(settings.ppm) + " latency_ms " + std::to_string(settings.latencyMs)
            + " stall_at_ms " + std::to_string(settings.stallAtMs) + " stall_ms " + std::to_string(settings.stallMs) + " record \"" + folder
            + "/record\" record_every " + std::to_string(kRecordEvery) + " refuse_while \"" + folder + "/refuse\" hang_while \"" + folder + "/hang\" clock \"" + clock + "\" }\n";
    return text;
}

// A song of `seconds`, 48 kHz stereo 16-bit WAV, each frame's samples its own number
// (left channel the low 16 bits, right channel the high).
inline bool WriteNumberedSong(const std::string& name, double seconds)
{
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    const std::uint32_t dataBytes = frames * 4;
    std::ofstream file(name, std::ios::binary);
    const auto put32 = [&file](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    const auto put16 = [&file](std::uint16_t value) {
        file.put(static_cast<char>(value & 0xFF));
        file.put(static_cast<char>(value >> 8));
    };
    file.write("RIFF", 4);
    put32(36 + dataBytes);
    file.write("WAVEfmt ", 8);
    put32(16);
    put16(1);  // PCM
    put16(2);
    put32(kRate);
    put32(kRate * 4);
    put16(4);
    put16(16);
    file.write("data", 4);
    put32(dataBytes);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        put16(static_cast<std::uint16_t>(frame & 0xFFFF));
        put16(static_cast<std::uint16_t>(frame >> 16));
    }
    return static_cast<bool>(file);
}

// What the card heard, in order, from its record file.
inline std::vector<Heard> ReadRecord(const std::string& name)
{
    std::vector<Heard> heard;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr)
        return heard;
    Heard entry{};
    while (std::fread(&entry.time, sizeof entry.time, 1, file) == 1 && std::fread(&entry.frame, sizeof entry.frame, 1, file) == 1)
        heard.push_back(entry);
    std::fclose(file);
    return heard;
}

// The files a card and its test share, in the card's folder as the test names it: the
// song, the record, and the files whose presence makes the card refuse or hang.
class CardFiles {
public:
    explicit CardFiles(std::string folder)
        : folder_(std::move(folder))
    {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~CardFiles() { std::filesystem::remove_all(folder_); }
    CardFiles(const CardFiles&) = delete;
    CardFiles& operator=(const CardFiles&) = delete;

    std::string Path(const std::string& name) const { return (std::filesystem::path(folder_) / name).string(); }

    // While refusing, the card will not open: busy.
    void Refuse(bool refusing) const { Mark("refuse", refusing); }
    // While hanging, the card takes no more of the song, as one unplugged may.
    void Hang(bool hanging) const { Mark("hang", hanging); }

    // A song of `seconds` (see WriteNumberedSong).
    std::string MakeSong(double seconds) const
    {
        const std::string name = Path("song.wav");
        WriteNumberedSong(name, seconds);
        return name;
    }

    // What the card heard, in order.
    std::vector<Heard> Record() const { return ReadRecord(Path("record")); }

private:
    void Mark(const std::string& name, bool on) const
    {
        if (on)
            std::ofstream(Path(name)) << name << "\n";
        else
            std::filesystem::remove(Path(name));
    }

    std::string folder_;
};

// How far each step went out from its time in the song, found from the card's record:
// the song frame heard when the step was written gives the step it should be, and the
// step's byte (its row, in these tests' patterns) must be that step's.
struct StepErrors {
    std::vector<double> errorsMs;  // absolute, one per step judged
    std::vector<double> lateMs;    // the same, signed: positive for a step after its place
    std::vector<std::int64_t> times;  // when each went out, ns monotonic
    int wrongSteps = 0;            // went out nearer another step's place than its own
    // The steps off by more than `ms`, as "seconds after the first: error", for a failure's message.
    std::string Late(double ms, std::size_t most = 20) const
    {
        std::string text;
        for (std::size_t i = 0, told = 0; i < errorsMs.size() && told < most; ++i) {
            if (errorsMs[i] > ms) {
                text += std::to_string(static_cast<double>(times[i] - times.front()) / 1e9) + " s: " + std::to_string(lateMs[i]) + " ms\n";
                ++told;
            }
        }
        return text;
    }
    double Share(double withinMs) const
    {
        if (errorsMs.empty())
            return 0;
        const auto count = std::count_if(errorsMs.begin(), errorsMs.end(), [withinMs](double e) { return e <= withinMs; });
        return static_cast<double>(count) / static_cast<double>(errorsMs.size());
    }
    double Percentile(double p) const
    {
        if (errorsMs.empty())
            return 0;
        std::vector<double> sorted = errorsMs;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
    }
};

// `writes` are the steps as the port saw them (time in ns, monotonic; byte). Steps are
// judged from `fromNs` on, where the record has song on both sides within 2 ms.
inline StepErrors JudgeSteps(const std::vector<Heard>& heard, const std::vector<std::pair<std::int64_t, std::uint8_t>>& writes,
                             double offsetMs, double intervalMs, int stepCount, std::int64_t fromNs = 0)
{
    StepErrors result;
    for (const auto& [time, byte] : writes) {
        if (time < fromNs)
            continue;
        const auto after = std::lower_bound(heard.begin(), heard.end(), time, [](const Heard& h, std::int64_t t) { return h.time < t; });
        if (after == heard.begin() || after == heard.end())
            continue;
        const Heard& before = *(after - 1);
        // Only where the song played on without a gap (no underrun, no loop) around the step.
        if (after->frame != before.frame + kRecordEvery || after->time - before.time > 2'000'000)
            continue;
        const double frame = before.frame + static_cast<double>(time - before.time) / static_cast<double>(after->time - before.time) * kRecordEvery;
        const double stepPlace = (frame * 1000.0 / kRate - offsetMs) / intervalMs;
        const double nearest = std::round(stepPlace);
        // The step with this byte's row nearest to that place: a step that went out late
        // (or early) by more than half an interval is judged by how late it was.
        const auto nearestStep = static_cast<std::int64_t>(nearest);
        std::int64_t shift = ((byte - 1) - nearestStep % stepCount + stepCount) % stepCount;
        if (shift >= (stepCount + 1) / 2)
            shift -= stepCount;
        if (shift != 0)
            ++result.wrongSteps;
        result.lateMs.push_back((stepPlace - static_cast<double>(nearestStep + shift)) * intervalMs);
        result.errorsMs.push_back(std::abs(result.lateMs.back()));
        result.times.push_back(time);
    }
    return result;
}

} // namespace fakecard
