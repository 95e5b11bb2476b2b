#!/usr/bin/env bash
# Makes the songs the Windows decoding tests read, on Linux, with libsndfile (Debian
# libsndfile1-dev): the tests' own tone (tests/support/ToneSong.h: 1 kHz, 48 kHz stereo),
# half a second at half scale, 0.3 s of silence and 0.2 s at a quarter, as Ogg Vorbis and
# as MP3. Windows has no libsndfile to write them in the test, as the WAV is written there.
# The MP3 is mono, its left channel: Debian 12's libsndfile writes stereo MP3 wrongly
# (read back, the tone's loudness beats up and down, whichever decoder reads it).
#
#   tests/playback/windows/songs/make-songs.sh    (from the top of the work tree)
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/make.cpp" <<'CPP'
#include "tests/support/ToneSong.h"
#include <sndfile.h>
#include <cstdio>
#include <string>
int main(int, char** argv)
{
    const struct { const char* name; int format; int channels; } songs[] = {
        {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2},
        {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1},
    };
    for (const auto& song : songs) {
        ToneSong tone({{500, 0.5}, {300, 0.0}, {200, 0.25}});
        std::vector<std::int16_t> samples(static_cast<std::size_t>(tone.Frames() * tone.Channels()));
        tone.Read(samples.data(), tone.Frames());
        for (std::size_t frame = 0; song.channels == 1 && frame < samples.size() / 2; ++frame)
            samples[frame] = samples[2 * frame];
        SF_INFO info{};
        info.samplerate = tone.FramesPerSecond();
        info.channels = song.channels;
        info.format = song.format;
        const std::string name = std::string(argv[1]) + "/" + song.name;
        SNDFILE* file = sf_open(name.c_str(), SFM_WRITE, &info);
        // Small files: the tone needs no high rate of bits.
        double compression = 0.5;
        if (file != nullptr)
            sf_command(file, SFC_SET_COMPRESSION_LEVEL, &compression, sizeof compression);
        if (file == nullptr || sf_writef_short(file, samples.data(), tone.Frames()) != tone.Frames())
            return std::fprintf(stderr, "%s: %s\n", name.c_str(), sf_strerror(file)), 1;
        sf_close(file);
    }
    return 0;
}
CPP
g++ -std=c++20 -I. "$work/make.cpp" -o "$work/make" $(pkg-config --cflags --libs sndfile)
"$work/make" "$out"
