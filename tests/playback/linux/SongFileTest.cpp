/*
 * Writes a short stereo tone with libsndfile in each format, opens it again through OpenSong and
 * compares what SongReader gives back with the samples written. Lossless formats must return the
 * same samples, while lossy ones are judged by length and loudness. Files that cannot be opened as
 * a song must give no reader and a reason. The files live in a folder made before each test and
 * removed after it.
 */
#include "playback/SongReader.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
// Counts frames, one sample for each channel, so 24'000 frames hold 48'000 samples. Sample offsets
// below are therefore twice the frame number.
constexpr int kFrames = kRate / 2;

struct Format {
    const char* name;
    int format;
    bool lossless;
};

// Half a second of a 440 Hz tone in stereo, written by libsndfile in `format`.
std::vector<std::int16_t> Tone()
{
    std::vector<std::int16_t> samples(2 * kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const auto value = static_cast<std::int16_t>(std::lround(8000 * std::sin(2 * std::numbers::pi * 440 * i / kRate)));
        samples[2 * i] = value;
        // The right channel is the left one inverted. Swapped channels then fail the exact
        // comparison, and channels mixed into one would cancel to silence.
        samples[2 * i + 1] = static_cast<std::int16_t>(-value);
    }
    return samples;
}

bool Write(const std::string& name, int format, const std::vector<std::int16_t>& samples)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open(name.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    // Counts frames, not samples. A partial write is reported as a failure, so a shortened file is
    // never taken for the decoder's fault.
    const bool written = sf_writef_short(file, samples.data(), kFrames) == kFrames;
    sf_close(file);
    return written;
}

// The loudness of both channels together, as the samples are interleaved. The count must not be 0,
// since the sum is divided by it.
double Rms(const std::int16_t* samples, std::size_t count)
{
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(count));
}

class SongFileTest : public ::testing::Test {
protected:
    // The process id keeps test programs that run at the same time out of each other's folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ravelon-songs-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

} // namespace

TEST_F(SongFileTest, EachFormatDecodesToTheSongWrittenAndSeeks)
{
    const Format formats[] = {
        {"song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
        {"song.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true},
        {"song.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
        {"song.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
        {"song.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, false},
        {"song.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false},
    };
    const std::vector<std::int16_t> tone = Tone();
    const double toneRms = Rms(tone.data(), tone.size());
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const std::string name = (folder / format.name).string();
        // A null handle asks libsndfile for the error of the last failed open, the only one
        // available when there is no file.
        ASSERT_TRUE(Write(name, format.format, tone)) << sf_strerror(nullptr);
        const OpenedSong opened = OpenSong(name);
        ASSERT_NE(opened.reader, nullptr) << opened.problem;
        SongReader& song = *opened.reader;
        EXPECT_EQ(song.Channels(), 2);
        EXPECT_EQ(song.FramesPerSecond(), kRate);
        // Lossy coders may pad the end by a frame of their own.
        if (format.lossless)
            EXPECT_EQ(song.Frames(), kFrames);
        else
            EXPECT_NEAR(static_cast<double>(song.Frames()), kFrames, 2400);

        // Sized by what the reader reports, because a lossy song may be up to 2400 frames longer
        // or shorter than the one written.
        std::vector<std::int16_t> decoded(static_cast<std::size_t>(2 * song.Frames()));
        ASSERT_EQ(song.Read(decoded.data(), song.Frames()), song.Frames());
        // The loudness is taken from frame 4800 up to 14'400, away from both ends, where a coder's
        // padding and delay would weigh in. The tone's level is about 5657, so anything from about
        // 4525 to 6788 passes.
        if (format.lossless) {
            EXPECT_EQ(decoded, tone);
        } else {
            // The tone, not silence nor noise: as loud as written, within what a coder changes.
            EXPECT_NEAR(Rms(decoded.data() + 2 * 4800, 2 * 9600), toneRms, toneRms * 0.2);
        }
        // A seek lands where reading through does.
        ASSERT_TRUE(song.Seek(12000));
        // A period of the tone is about 109 frames, so these 100 hold less than one and their
        // loudness depends on where they start. The lossy bound is therefore only a floor that
        // rules out near silence.
        std::vector<std::int16_t> after(2 * 100);
        ASSERT_EQ(song.Read(after.data(), 100), 100);
        if (format.lossless)
            EXPECT_TRUE(std::equal(after.begin(), after.end(), tone.begin() + 2 * 12000));
        else
            EXPECT_GT(Rms(after.data(), after.size()), toneRms * 0.3);
    }
}

TEST_F(SongFileTest, AFileThatIsNoSongSaysWhy)
{
    const std::string name = (folder / "notes.txt").string();
    std::FILE* file = std::fopen(name.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a song at all, only words\n", file);
    std::fclose(file);
    // Covers two ways to fail: the first file exists but holds only text, the second does not
    // exist.
    for (const std::string& missing : {name, (folder / "absent.flac").string()}) {
        const OpenedSong opened = OpenSong(missing);
        EXPECT_EQ(opened.reader, nullptr);
        EXPECT_FALSE(opened.problem.empty());
    }
}
