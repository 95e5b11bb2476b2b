// The music bench's Windows rows: the steps against the tests' fake sound card, through
// WASAPI and Wine's ALSA driver (see tests/support/windows/FakeSoundCardSetup.h), judged
// as the Linux rows are. `make bench BENCHES=music` runs it under Wine once for each clock
// error, one process each (ALSA reads its configuration once a process), with
// ALSA_CONFIG_PATH naming where the card's configuration goes.
//
//   music_bench PPM
#include "bench/music/SyncRun.h"
#include "support/windows/FakeSoundCardSetup.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr int kStepCount = 200;
constexpr int kIntervalMs = 10;
constexpr double kSongSeconds = 20;

} // namespace

int main(int argc, char** argv)
{
    const double ppm = argc > 1 ? std::atof(argv[1]) : 0;
    const fakecard::Card card({ppm, 0});
    std::string label = std::to_string(static_cast<int>(ppm));
    if (ppm > 0)
        label.insert(label.begin(), '+');
    label += " ppm (Wine)";
    std::string why;
    const musicbench::SyncRun run = musicbench::PlaySync(card, card.MakeSong(kSongSeconds), kIntervalMs, kStepCount, kSongSeconds, [](Player&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(kSongSeconds * 1000) - 2500));
    }, why);
    if (run.heard.empty() || run.writes.empty()) {
        std::printf("%s: no sound was heard: %s\n", label.c_str(), why.c_str());
        return 1;
    }
    musicbench::ReportSync(label, run, ppm, kIntervalMs, kStepCount);
    return 0;
}
