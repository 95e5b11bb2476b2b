// `make bench`, music: the steps against the song, on the tests' fake sound card (see
// tests/support/linux/FakeSoundCard.cpp) with its clock exact, 50 ppm fast and 5000 ppm
// fast; recovery from a forced underrun; the audio thread's CPU; and the decoder's time
// and memory for a 10-minute song in each format. Each case runs in a child process of
// its own, as ALSA reads its configuration once a process.
#include "bench/music/ReadThrough.h"
#include "core/StepTable.h"
#include "playback/EnvelopeWorker.h"
#include "playback/Player.h"
#include "playback/SongReader.h"
#include "support/RecordingPort.h"
#include "bench/music/SyncRun.h"
#include "support/linux/FakeSoundCardSetup.h"

#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using musicbench::Figure;
using musicbench::Report;
using musicbench::SettledFrom;

constexpr int kStepCount = 200;
constexpr int kIntervalMs = 10;
constexpr double kSongSeconds = 20;


// The CPU time, in clock ticks, of this process's thread named `name`; -1 when there is none.
long ThreadTicks(const std::string& name)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm != name)
            continue;
        std::string stat;
        std::getline(std::ifstream(task.path() / "stat"), stat);
        // Past the name in parentheses: state is field 3; utime and stime are fields 14 and 15.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        long utime = 0;
        long stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                utime = std::stol(field);
            if (i == 15)
                stime = std::stol(field);
        }
        return utime + stime;
    }
    return -1;
}


// One run on the fake card; prints its figures.
int SyncCase(double ppm, int stallAtMs)
{
    const bool underrun = stallAtMs >= 0;
    fakecard::Card card({ppm, 20, stallAtMs, underrun ? 200 : 0}, "bench");
    long ticksBefore = -1;
    long ticksAfter = -1;
    double cpuSeconds = 0;
    std::string why;
    const musicbench::SyncRun run = musicbench::PlaySync(card, card.MakeSong(kSongSeconds), kIntervalMs, kStepCount, kSongSeconds, [&](Player&) {
        ticksBefore = ThreadTicks("ravelon-audio");
        const auto cpuFrom = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(kSongSeconds * 1000) - 3000));
        ticksAfter = ThreadTicks("ravelon-audio");
        cpuSeconds = std::chrono::duration<double>(Clock::now() - cpuFrom).count();
    }, why);
    const auto& heard = run.heard;
    const auto& writes = run.writes;
    const int reanchors = run.reanchors;
    const int underruns = run.underruns;
    if (heard.empty() || writes.empty()) {
        std::printf("no sound was heard: %s\n", why.c_str());
        return 1;
    }
    const std::string name = underrun ? "underrun" : (ppm == 0 ? "0 ppm" : "+" + std::to_string(static_cast<int>(ppm)) + " ppm");
    if (!underrun) {
        musicbench::ReportSync(name, run, ppm, kIntervalMs, kStepCount);
        if (ticksBefore >= 0 && ticksAfter >= 0) {
            const double percent = 100.0 * static_cast<double>(ticksAfter - ticksBefore) / static_cast<double>(::sysconf(_SC_CLK_TCK)) / cpuSeconds;
            Report(name + ": audio thread CPU", percent, "% of a core", "<= 1 %", percent <= 1.0);
        }
        return 0;
    }
    std::int64_t resumed = 0;
    for (std::size_t i = 1; i < heard.size() && resumed == 0; ++i) {
        if (heard[i].time - heard[i - 1].time > 100'000'000)
            resumed = heard[i].time;
    }
    const fakecard::StepErrors judged = fakecard::JudgeSteps(heard, writes, 0, kIntervalMs, kStepCount, resumed);
    const std::size_t settled = SettledFrom(judged, 1.0, 50);
    Figure("underrun: underruns seen", underruns, "");
    Figure("underrun: re-anchors (readings far off)", reanchors, "");
    Figure("underrun: message shown", run.failures, "times");
    if (resumed != 0 && settled < judged.times.size()) {
        const double recovery = static_cast<double>(judged.times[settled] - resumed) / 1e6;
        Report("underrun: sound back to 50 steps in a row within 1 ms", recovery, "ms", "<= 1000 ms", recovery <= 1000);
    } else {
        Report("underrun: steps back within 1 ms", 0, "", "within 1 s", false);
    }
    return 0;
}

struct Format {
    const char* name;
    const char* file;
    int format;
    // Whether Windows plays it under Wine too (Wine's Media Foundation has no FLAC).
    bool onWindows;
};
constexpr Format kFormats[] = {
    {"WAV", "song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
    {"AIFF", "song.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, false},
    {"FLAC", "song.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
    {"Ogg Vorbis", "song.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
    {"Opus", "song.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, false},
    {"MP3", "song.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, true},
};

// The same song through Windows' decoders, under Wine: `make bench` sets
// RAVELON_WINE_SONG_BENCH to the command that runs bench/windows/SongDecodeBench.cpp
// there; otherwise RAVELON_WINE_SKIPPED says why not.
void RunWindowsDecode(const std::string& label, const std::string& name)
{
    const char* command = std::getenv("RAVELON_WINE_SONG_BENCH");
    if (command == nullptr) {
        const char* why = std::getenv("RAVELON_WINE_SKIPPED");
        std::printf("Windows under Wine, %s: skipped, %s\n", label.c_str(), why != nullptr ? why : "RAVELON_WINE_SONG_BENCH is not set (make bench sets it)");
        return;
    }
    std::fflush(stdout);
    // Wine's own chatter goes; the bench's lines come through.
    const std::string line = std::string(command) + " '" + label + "' '" + name + "' 2>/dev/null";
    if (std::system(line.c_str()) != 0)
        std::printf("Windows under Wine, %s: the bench failed\n", label.c_str());
}
constexpr int kDecodeSeconds = 600;

// Ten minutes of music-like sound (a few tones and some noise), written in `format`.
bool WriteLongSong(const std::string& name, int format)
{
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open(name.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    std::vector<std::int16_t> chunk(2 * 48000);
    std::uint32_t noise = 1;
    for (int second = 0; second < kDecodeSeconds; ++second) {
        for (int i = 0; i < 48000; ++i) {
            const double t = second + i / 48000.0;
            noise = noise * 1664525 + 1013904223;
            const double value = 4000 * std::sin(2 * std::numbers::pi * 220 * t) + 2000 * std::sin(2 * std::numbers::pi * (330 + second % 7 * 20) * t)
                                 + static_cast<double>(noise >> 20) - 2048;
            chunk[static_cast<std::size_t>(2 * i)] = static_cast<std::int16_t>(value);
            chunk[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::int16_t>(-value);
        }
        sf_writef_short(file, chunk.data(), 48000);
    }
    sf_close(file);
    return true;
}

long PeakKib()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long kib = 0;
    while (status >> key) {
        if (key == "VmHWM:" && status >> kib)
            return kib;
    }
    return 0;
}

// Decodes the whole file as the audio thread does, a period at a time; prints time and memory.
int DecodeCase(const std::string& label, const std::string& name)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = PeakKib();
    const auto start = Clock::now();
    // CPU time, not the wall's: what decoding takes from a core, whatever else the machine runs.
    const std::clock_t cpuStart = std::clock();
    OpenedSong opened = OpenSong(name);
    if (!opened.reader) {
        std::printf("%s: cannot be read: %s\n", label.c_str(), opened.problem.c_str());
        return 1;
    }
    const std::int64_t frames = ReadThrough(*opened.reader);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double extraMib = static_cast<double>(PeakKib() - before) / 1024.0;
    const double songSeconds = static_cast<double>(frames) / opened.reader->FramesPerSecond();
    Figure(label + ": decode time for " + std::to_string(static_cast<int>(songSeconds / 60)) + " minutes", seconds, "s");
    Report(label + ": decoding's share of a core while playing (CPU time)", 100 * cpuSeconds / songSeconds, "%", "<= 1 %", cpuSeconds / songSeconds <= 0.01);
    Report(label + ": peak memory beyond the program, 10-minute song", extraMib, "MiB", "<= 16 MiB for 60 minutes", extraMib <= 16);

    // The loudness strip's envelope: one more pass over the song, on the worker, against
    // the bare decode above. Its own work (a sum of squares a sample) should hide in the
    // decoding's.
    const auto envelopeStart = Clock::now();
    const EnvelopeResult envelope = MakeEnvelopeOnWorker(name, OpenSong, {});
    const double envelopeSeconds = std::chrono::duration<double>(Clock::now() - envelopeStart).count();
    if (!envelope.envelope) {
        std::printf("%s: envelope not made: %s\n", label.c_str(), envelope.problem.c_str());
        return 1;
    }
    Figure(label + ": envelope, per minute of song", 1000 * envelopeSeconds / (songSeconds / 60), "ms");
    Report(label + ": envelope time / bare decode time", envelopeSeconds / seconds, "x", "<= 1.5", envelopeSeconds / seconds <= 1.5);
    return 0;
}

int RunChild(const std::string& self, const std::vector<std::string>& arguments)
{
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(self.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(self.c_str(), argv.data());
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "--sync")
        return SyncCase(std::stod(arguments[1]), -1);
    if (arguments.size() == 1 && arguments[0] == "--underrun")
        return SyncCase(0, 3000);
    if (arguments.size() == 3 && arguments[0] == "--decode")
        return DecodeCase(arguments[1], arguments[2]);

    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    std::printf("Fake sound card, %g s song, %d ms steps, errors from the card's record of what was heard when:\n", kSongSeconds, kIntervalMs);
    for (const char* ppm : {"0", "50", "5000"})
        RunChild(self, {"--sync", ppm});
    RunChild(self, {"--underrun"});
    if (::system("command -v pipewire >/dev/null 2>&1") != 0)
        std::printf("PipeWire's null sink: skipped, PipeWire is not installed\n");
    else
        std::printf("PipeWire's null sink: skipped, the bench does not start a PipeWire of its own\n");

    const auto folder = std::filesystem::temp_directory_path() / ("ravelon-decode-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const Format& format : kFormats) {
        const std::string name = (folder / format.file).string();
        if (!WriteLongSong(name, format.format)) {
            std::printf("%s: libsndfile cannot write it here: %s\n", format.name, sf_strerror(nullptr));
            continue;
        }
        RunChild(self, {"--decode", format.name, name});
        if (format.onWindows)
            RunWindowsDecode(format.name, name);
        std::filesystem::remove(name);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
