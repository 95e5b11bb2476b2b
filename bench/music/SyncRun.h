#pragma once
// One run of the music bench's steps against the fake sound card, and its figures, the
// same rows on every system: how far the steps went out from their places in the song,
// how soon the song's clock locked in, and what the audio thread saw.

#include "core/StepTable.h"
#include "playback/Player.h"
#include "support/FakeSoundCardRecord.h"
#include "support/RecordingPort.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace musicbench {

inline void Report(const std::string& label, double value, const char* unit, const char* target, bool met)
{
    std::printf("%s: %.4g%s%s (target %s) %s\n", label.c_str(), value, *unit ? " " : "", unit, target, met ? "ok" : "MISSED");
    std::fflush(stdout);
}

inline void Figure(const std::string& label, double value, const char* unit)
{
    std::printf("%s: %.4g %s\n", label.c_str(), value, unit);
    std::fflush(stdout);
}

// The first step from which `run` steps in a row are within `ms`; its index, or the count.
inline std::size_t SettledFrom(const fakecard::StepErrors& judged, double ms, std::size_t run)
{
    std::size_t inARow = 0;
    for (std::size_t i = 0; i < judged.errorsMs.size(); ++i) {
        inARow = judged.errorsMs[i] <= ms ? inARow + 1 : 0;
        if (inARow == run)
            return i + 1 - run;
    }
    return judged.errorsMs.size();
}

struct SyncRun {
    std::vector<fakecard::Heard> heard;
    std::vector<std::pair<std::int64_t, std::uint8_t>> writes;  // ns, byte
    std::int64_t onNs = 0;  // when ON was pressed
    int reanchors = 0;
    int underruns = 0;
    std::uint32_t failures = 0;  // how often the sound went down
    // How far from its nominal rate the song's clock found the card, over the run: from
    // where its line stood a second after the first reading to where it stood at the end.
    double clockPpm = 0;
};

inline std::int64_t Ns(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Plays `song` from its start with 10 ms steps of a numbered pattern (fakecard::NumberedSteps):
// until the song's clock has had a second of readings (about 1.1 s), then while `meanwhile`
// runs, then stops, and gathers what the card heard and the port took.
// `why` is what the player said about the sound, for a run that heard nothing.
inline SyncRun PlaySync(const fakecard::CardFiles& card, const std::string& song, int intervalMs, int stepCount, double seconds,
                        const std::function<void(Player&)>& meanwhile, std::string& why)
{
    using namespace std::chrono_literals;
    SyncRun run;
    StepTable steps = fakecard::NumberedSteps(stepCount);
    auto port = std::make_shared<RecordingPort>();
    port->Reserve(static_cast<std::size_t>(seconds * 1000 / intervalMs) + 1000);
    Player player;
    player.SetInterval(intervalMs);
    player.UseSong(Player::Song{song, 0ms});
    run.onNs = Ns(std::chrono::steady_clock::now());
    if (!player.Start(steps, port, {})) {
        why = "playback did not start";
        return run;
    }
    SongTimeline early;
    for (int i = 0; i < 300 && !(player.SongState()->TryTimeline(early) && early.clock.Valid()); ++i)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(1s);
    player.SongState()->TryTimeline(early);
    meanwhile(player);
    if (SongTimeline late; player.SongState()->TryTimeline(late) && late.clock.Valid() && late.epoch == early.epoch && late.clock.anchorTime > early.clock.anchorTime) {
        const double framesPerSecond = (late.clock.anchorFrame - early.clock.anchorFrame) * 1e9 / static_cast<double>(late.clock.anchorTime - early.clock.anchorTime);
        run.clockPpm = (framesPerSecond / late.framesPerSecond - 1) * 1e6;
    }
    run.reanchors = player.SongState()->reanchors.load();
    run.underruns = player.SongState()->underruns.load();
    why = player.SongProblem().why;
    run.failures = player.SongProblem().failures;
    player.Stop();
    for (int i = 0; i < 100 && !player.LastRunFinished(); ++i)
        std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(100ms);
    run.heard = card.Record();
    const auto bytes = port->Bytes();
    const auto stamps = port->Stamps();
    for (std::size_t i = 0; i < bytes.size() && i < stamps.size(); ++i)
        run.writes.emplace_back(Ns(stamps[i]), bytes[i]);
    return run;
}

// `label` names the run ("0 ppm", "+5000 ppm (Wine)"); the card ran `cardPpm` off.
inline void ReportSync(const std::string& label, const SyncRun& run, double cardPpm, double intervalMs, int stepCount)
{
    const fakecard::StepErrors judged = fakecard::JudgeSteps(run.heard, run.writes, 0, intervalMs, stepCount);
    Figure(label + ": steps judged against the song", static_cast<double>(judged.errorsMs.size()), "steps");
    Figure(label + ": step error p50", judged.Percentile(0.5), "ms");
    Report(label + ": step error p99", judged.Percentile(0.99), "ms", "<= 1 ms", judged.Percentile(0.99) <= 1.0);
    Figure(label + ": step error largest", judged.Percentile(1.0), "ms");
    Report(label + ": steps beyond 5 ms", 100 * (1 - judged.Share(5.0)), "%", "<= 0.5 %", judged.Share(5.0) >= 0.995);
    const std::size_t settled = SettledFrom(judged, 1.0, 100);
    if (settled < judged.times.size())
        Figure(label + ": lock-in (first sound to 100 steps in a row within 1 ms)",
               static_cast<double>(judged.times[settled] - run.heard.front().time) / 1e6, "ms");
    Figure(label + ": ON to first sound", static_cast<double>(run.heard.front().time - run.onNs) / 1e6, "ms");
    Figure(label + ": ON to first step", static_cast<double>(run.writes.front().first - run.onNs) / 1e6, "ms");
    const double rateError = std::abs(run.clockPpm - cardPpm);
    Report(label + ": the song's clock over the run against the card's rate", rateError, "ppm", "<= 5 ppm", rateError <= 5);
    Figure(label + ": re-anchors", run.reanchors, "");
    Figure(label + ": underruns", run.underruns, "");
}

} // namespace musicbench
