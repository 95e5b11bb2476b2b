// Songs decoded on Windows: a WAV written here, and Ogg Vorbis (stereo) and MP3 (mono)
// files made from the same tone on Linux (songs/make-songs.sh), opened as the program
// opens them.
#include "playback/EnvelopeWorker.h"
#include "playback/SongEnvelope.h"
#include "playback/SongReader.h"
#include "support/ScratchFolder.h"
#include "support/ToneSong.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Half a second at half scale, 0.3 s of silence, 0.2 s at a quarter: what songs/ holds.
ToneSong Tone()
{
    return ToneSong({{500, 0.5}, {300, 0.0}, {200, 0.25}});
}
constexpr std::int64_t kToneFrames = ToneSong::kRate;  // one second
constexpr int kChannels = ToneSong::kChannels;

std::vector<std::int16_t> ReadAll(SongReader& song, std::int64_t frames)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * song.Channels()));
    samples.resize(static_cast<std::size_t>(song.Read(samples.data(), frames) * song.Channels()));
    return samples;
}

std::string WavOf(SongReader& song)
{
    const std::vector<std::int16_t> samples = ReadAll(song, song.Frames());
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    const auto rate = static_cast<std::uint32_t>(song.FramesPerSecond());
    const auto channels = static_cast<std::uint32_t>(song.Channels());
    bytes += "RIFF";
    put(36 + data, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * 2, 4);
    put(channels * 2, 2);
    put(16, 2);
    bytes += "data";
    put(data, 4);
    for (const std::int16_t sample : samples)
        put(static_cast<std::uint16_t>(sample), 2);
    return bytes;
}

double Rms(const std::vector<std::int16_t>& samples, int channels, std::int64_t fromFrame, std::int64_t frames)
{
    double sum = 0;
    const auto first = static_cast<std::size_t>(fromFrame * channels);
    const auto count = static_cast<std::size_t>(frames * channels);
    for (std::size_t i = first; i < first + count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// The tone's RMS at `amplitude` of full scale.
double ToneRms(double amplitude)
{
    return amplitude * 32767.0 / std::sqrt(2.0);
}

// The largest difference between two runs of samples.
int LargestDifference(const std::int16_t* a, const std::int16_t* b, std::int64_t samples)
{
    int largest = 0;
    for (std::int64_t i = 0; i < samples; ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

std::string TestSong(const std::string& name)
{
    return std::string(RAVELON_TEST_SONGS) + "/" + name;
}

// A lossy song as the tone: its parts as loud as written, and a seek landing on the
// frame asked, as reading through gets there.
void ExpectTheToneAndSeeks(SongReader& song, int channels)
{
    EXPECT_EQ(song.Channels(), channels);
    EXPECT_EQ(song.FramesPerSecond(), ToneSong::kRate);
    // Coders may pad the end by a frame of their own.
    EXPECT_NEAR(static_cast<double>(song.Frames()), kToneFrames, 2400);
    const std::vector<std::int16_t> decoded = ReadAll(song, song.Frames());
    ASSERT_GE(static_cast<std::int64_t>(decoded.size()), kToneFrames * channels * 95 / 100);
    // Away from the edges, where a coder's start-up delay may move them by a few ms.
    EXPECT_NEAR(Rms(decoded, channels, 4800, 14400), ToneRms(0.5), ToneRms(0.5) * 0.15);
    EXPECT_LT(Rms(decoded, channels, 28800, 7200), ToneRms(0.5) * 0.03);
    EXPECT_NEAR(Rms(decoded, channels, 40800, 4800), ToneRms(0.25), ToneRms(0.25) * 0.15);

    // A frame one off would differ by up to an eighth of the amplitude (1 kHz at 48 kHz),
    // about 2000 at half scale: a seek that lands where reading does differs by far less.
    for (const std::int64_t frame : {std::int64_t{12001}, std::int64_t{40000}, std::int64_t{3}}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(song.Seek(frame));
        const std::vector<std::int16_t> after = ReadAll(song, 2000);
        ASSERT_EQ(after.size(), 2000u * static_cast<unsigned>(channels));
        // A decoder starts again some frames after a seek: the second half is compared,
        // with the frames read through from the start, a few frames either side, to say
        // how far off a seek landed.
        int bestShift = 0;
        int bestDifference = INT_MAX;
        for (int shift = -3; shift <= 3; ++shift) {
            const int difference = LargestDifference(after.data() + 1000 * channels, decoded.data() + (frame + 1000 + shift) * channels, 1000 * channels);
            if (difference < bestDifference) {
                bestDifference = difference;
                bestShift = shift;
            }
        }
        EXPECT_LE(bestDifference, 200);
        EXPECT_EQ(bestShift, 0) << "frames off";
    }
}

class SongDecoding : public ::testing::Test {
protected:
    ScratchFolder folder;
};

} // namespace

TEST_F(SongDecoding, WavDecodesToTheSamplesWrittenAndSeeksToAnyFrame)
{
    ToneSong tone = Tone();
    const std::string name = folder.Write("tone.wav", WavOf(tone));
    const OpenedSong opened = OpenSong(name);
    ASSERT_NE(opened.reader, nullptr) << opened.problem;
    SongReader& song = *opened.reader;
    EXPECT_EQ(song.Channels(), kChannels);
    EXPECT_EQ(song.FramesPerSecond(), ToneSong::kRate);
    ASSERT_EQ(song.Frames(), kToneFrames);

    ASSERT_TRUE(tone.Seek(0));
    const std::vector<std::int16_t> written = ReadAll(tone, kToneFrames);
    // In reads of a size no decoder's chunk has, so that reads cross its chunks.
    std::vector<std::int16_t> decoded;
    for (std::vector<std::int16_t> part; !(part = ReadAll(song, 777)).empty();)
        decoded.insert(decoded.end(), part.begin(), part.end());
    EXPECT_EQ(decoded, written);

    for (const std::int64_t frame : {std::int64_t{12345}, std::int64_t{kToneFrames - 10}, std::int64_t{1}, std::int64_t{0}}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(song.Seek(frame));
        const std::vector<std::int16_t> after = ReadAll(song, 100);
        const std::int64_t expected = std::min<std::int64_t>(100, kToneFrames - frame);
        ASSERT_EQ(static_cast<std::int64_t>(after.size()), expected * kChannels);
        EXPECT_TRUE(std::equal(after.begin(), after.end(), written.begin() + frame * kChannels));
    }
    EXPECT_FALSE(song.Seek(kToneFrames));
}

TEST_F(SongDecoding, Mp3DecodesThroughWindowsToTheToneAndSeeksToTheFrameAsked)
{
    const OpenedSong opened = OpenSong(TestSong("tone.mp3"));
    ASSERT_NE(opened.reader, nullptr) << opened.problem;
    ExpectTheToneAndSeeks(*opened.reader, 1);
}

TEST_F(SongDecoding, OggVorbisDecodesByItselfUnderANameBeyondAscii)
{
    const std::string name = folder.Name("Lied f\u00fcr T\u00e4nzer \u2013 \u66f2.ogg");
    std::filesystem::copy_file(std::filesystem::path(TestSong("tone.ogg")), folder.At("Lied f\u00fcr T\u00e4nzer \u2013 \u66f2.ogg"));
    const OpenedSong opened = OpenSong(name);
    ASSERT_NE(opened.reader, nullptr) << opened.problem;
    // Ogg keeps the song's length to the frame.
    EXPECT_EQ(opened.reader->Frames(), kToneFrames);
    ExpectTheToneAndSeeks(*opened.reader, kChannels);
}

TEST_F(SongDecoding, AFileNoDecoderReadsLoadsAsAMissingSongDoesWithAReason)
{
    const struct {
        std::string name;
        std::string bytes;
    } files[] = {
        {"notes.txt", "not a song at all, only words\n"},
        {"song.wav", "RIFF\x10\0\0\0WAVEcut short"},
        // An Ogg page mark and nothing of Vorbis after it.
        {"broken.ogg", std::string("OggS\0\x02", 6) + std::string(200, 'x')},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const OpenedSong opened = OpenSong(folder.Write(file.name, file.bytes));
        EXPECT_EQ(opened.reader, nullptr);
        EXPECT_FALSE(opened.problem.empty());
    }
    const OpenedSong missing = OpenSong(folder.Name("absent.mp3"));
    EXPECT_EQ(missing.reader, nullptr);
    EXPECT_EQ(missing.problem, "the file does not exist");
}

TEST_F(SongDecoding, TheEnvelopeOfADecodedSongIsTheTones)
{
    ToneSong tone = Tone();
    const std::string wav = folder.Write("tone.wav", WavOf(tone));
    const std::optional<SongEnvelope> expected = MakeSongEnvelope(tone);
    ASSERT_TRUE(expected);
    // Read on a worker, as the window reads a song for its strip.
    const EnvelopeResult fromWav = MakeEnvelopeOnWorker(wav, OpenSong, {});
    ASSERT_TRUE(fromWav.envelope) << fromWav.problem;
    EXPECT_EQ(fromWav.envelope->Levels(), expected->Levels());

    const EnvelopeResult fromVorbis = MakeEnvelopeOnWorker(TestSong("tone.ogg"), OpenSong, {});
    ASSERT_TRUE(fromVorbis.envelope) << fromVorbis.problem;
    const std::vector<std::uint8_t>& levels = fromVorbis.envelope->Levels();
    ASSERT_EQ(levels.size(), expected->Levels().size());
    for (std::size_t slice = 0; slice < levels.size(); ++slice) {
        // A lossy coder smears the steps in loudness over a slice or two.
        const bool nearAStep = slice < 2 || (slice >= 49 && slice <= 51) || (slice >= 79 && slice <= 81);
        if (nearAStep)
            continue;
        EXPECT_LE(std::abs(levels[slice] - expected->Levels()[slice]), 4) << "slice " << slice;
    }
}

TEST_F(SongDecoding, TheWindowThreadOpensSongsInItsOwnApartmentAndTheWorkerInAnother)
{
    ToneSong tone = Tone();
    const std::string wav = folder.Write("tone.wav", WavOf(tone));
    APTTYPE apartment = APTTYPE_CURRENT;
    APTTYPE workerApartment = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier{};
    // The test's main thread stands for the program's, where the window runs.
    const OpenedSong opened = OpenSong(wav);
    ASSERT_NE(opened.reader, nullptr) << opened.problem;
    const std::vector<std::int16_t> decoded = ReadAll(*opened.reader, opened.reader->Frames());
    CoGetApartmentType(&apartment, &qualifier);
    // The strip's worker opens the song again meanwhile.
    const EnvelopeResult fromWorker = MakeEnvelopeOnWorker(wav, [&](const std::string& name) {
        OpenedSong song = OpenSong(name);
        APTTYPEQUALIFIER workerQualifier{};
        CoGetApartmentType(&workerApartment, &workerQualifier);
        return song;
    }, {});
    // Single-threaded, the first such in the process: what the window's dialogs and screen readers need.
    EXPECT_EQ(apartment, APTTYPE_MAINSTA);
    EXPECT_EQ(workerApartment, APTTYPE_MTA) << "a thread without windows runs no message loop for COM";
    ASSERT_TRUE(tone.Seek(0));
    EXPECT_EQ(decoded, ReadAll(tone, kToneFrames));
    ASSERT_TRUE(fromWorker.envelope) << fromWorker.problem;
    EXPECT_EQ(fromWorker.envelope->Levels().size(), 100u);
}

TEST(SongFormatsHere, OggVorbisAlwaysAndWindowsOwnFormatsWhereItHasItsDecoders)
{
    std::vector<std::string> names;
    for (const SongFormat& format : SongFormats())
        names.emplace_back(format.name);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "Ogg Vorbis");
    // Wine has Media Foundation; an N edition of Windows without its Media Feature Pack would not.
    for (const char* format : {"WAV", "MP3", "AAC/M4A"})
        EXPECT_NE(std::find(names.begin(), names.end(), format), names.end()) << format;
}
