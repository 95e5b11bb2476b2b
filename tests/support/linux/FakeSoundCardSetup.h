#pragma once
// The fake sound card (FakeSoundCard.cpp) as the song tests and benches set it up: a
// configuration file of their own chosen with ALSA_CONFIG_PATH, a generated song whose
// samples carry their frame numbers, and the card's record of when each was heard.

#include "core/StepTable.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

class Card {
public:
    // Writes the card's configuration and points ALSA at it, before any device is opened.
    explicit Card(const Settings& settings, const std::string& tag = "card")
        : folder_(std::filesystem::temp_directory_path() / ("ravelon-card-" + tag + "-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::ofstream conf(Path("card.conf"));
        conf << "pcm_type.ravelon_fake { lib \"" << RAVELON_FAKE_SOUND_CARD << "\" }\n"
             << "pcm.!default { type ravelon_fake ppm " << settings.ppm << " latency_ms " << settings.latencyMs
             << " stall_at_ms " << settings.stallAtMs << " stall_ms " << settings.stallMs << " record \"" << Path("record")
             << "\" record_every " << kRecordEvery << " refuse_while \"" << Path("refuse") << "\" }\n";
        conf.close();
        // The system's own configuration, and ours over it; never the machine's own files.
        ::setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + Path("card.conf")).c_str(), 1);
    }
    ~Card() { std::filesystem::remove_all(folder_); }
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    // While refusing, the card will not open: busy.
    void Refuse(bool refusing) const
    {
        if (refusing)
            std::ofstream(Path("refuse")) << "busy\n";
        else
            std::filesystem::remove(Path("refuse"));
    }

    // A song of `seconds`, 48 kHz stereo 16-bit WAV, each frame's samples its own number.
    std::string MakeSong(double seconds) const
    {
        const std::string name = Path("song.wav");
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(name.c_str(), SFM_WRITE, &info);
        const auto frames = static_cast<std::int64_t>(seconds * kRate);
        std::vector<std::int16_t> chunk;
        for (std::int64_t first = 0; file != nullptr && first < frames; first += kRate) {
            const std::int64_t count = std::min<std::int64_t>(kRate, frames - first);
            chunk.resize(static_cast<std::size_t>(2 * count));
            for (std::int64_t i = 0; i < count; ++i) {
                const auto frame = static_cast<std::uint32_t>(first + i);
                chunk[static_cast<std::size_t>(2 * i)] = static_cast<std::int16_t>(static_cast<std::uint16_t>(frame & 0xFFFF));
                chunk[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::int16_t>(static_cast<std::uint16_t>(frame >> 16));
            }
            sf_writef_short(file, chunk.data(), count);
        }
        if (file != nullptr)
            sf_close(file);
        return name;
    }

    // What the card heard, in order.
    std::vector<Heard> Record() const
    {
        std::vector<Heard> heard;
        std::FILE* file = std::fopen(Path("record").c_str(), "rb");
        if (file == nullptr)
            return heard;
        Heard entry{};
        while (std::fread(&entry.time, sizeof entry.time, 1, file) == 1 && std::fread(&entry.frame, sizeof entry.frame, 1, file) == 1)
            heard.push_back(entry);
        std::fclose(file);
        return heard;
    }

private:
    std::filesystem::path folder_;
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
