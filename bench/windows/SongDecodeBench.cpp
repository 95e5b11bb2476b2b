// The Windows decoders' rows of the music bench, run under Wine by the Linux music bench
// on the songs it wrote: a bare decode as the audio thread reads, a period at a time,
// then the loudness strip's envelope on its worker, against it. Wine's figures, not
// Windows': its Media Foundation decodes through the host's GStreamer, and its source
// reader's memory grows with the song read (a bare loop of ReadSample and Release grows
// the same way), so its memory rows say more about Wine than about the program.
//
//   song_decode_bench LABEL SONG
#include "bench/music/ReadThrough.h"
#include "playback/EnvelopeWorker.h"
#include "playback/SongReader.h"

#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void Report(const std::string& label, double value, const char* unit, const char* target, bool met)
{
    std::printf("%s: %.4g%s%s (target %s) %s\n", label.c_str(), value, *unit ? " " : "", unit, target, met ? "ok" : "MISSED");
}

double PeakMib()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? static_cast<double>(counters.PeakWorkingSetSize) / (1 << 20) : 0;
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LABEL SONG\n", argv[0]);
        return 2;
    }
    const std::string label = std::string("Windows under Wine, ") + argv[1];
    const std::string name = argv[2];
    // Loads Windows' decoders and their libraries first, so the figures below are the decoding's.
    SongFormats();
    const double before = PeakMib();
    const auto start = Clock::now();
    OpenedSong opened = OpenSong(name);
    if (!opened.reader) {
        std::printf("%s: cannot be read: %s\n", label.c_str(), opened.problem.c_str());
        return 1;
    }
    const std::int64_t frames = ReadThrough(*opened.reader);
    const double decodeSeconds = Seconds(start);
    const double extraMib = PeakMib() - before;
    const double songMinutes = static_cast<double>(frames) / opened.reader->FramesPerSecond() / 60;
    opened.reader.reset();
    std::printf("%s: bare decode, per minute of song: %.4g ms\n", label.c_str(), 1000 * decodeSeconds / songMinutes);
    Report(label + ": peak memory beyond the program, " + std::to_string(static_cast<int>(songMinutes + 0.5)) + "-minute song", extraMib, "MiB",
           "<= 16 MiB for 60 minutes", extraMib <= 16);

    const auto envelopeStart = Clock::now();
    const EnvelopeResult envelope = MakeEnvelopeOnWorker(name, OpenSong, {});
    const double envelopeSeconds = Seconds(envelopeStart);
    if (!envelope.envelope) {
        std::printf("%s: envelope not made: %s\n", label.c_str(), envelope.problem.c_str());
        return 1;
    }
    std::printf("%s: envelope, per minute of song: %.4g ms\n", label.c_str(), 1000 * envelopeSeconds / songMinutes);
    Report(label + ": envelope time / bare decode time", envelopeSeconds / decodeSeconds, "x", "<= 1.5", envelopeSeconds / decodeSeconds <= 1.5);
    return 0;
}
