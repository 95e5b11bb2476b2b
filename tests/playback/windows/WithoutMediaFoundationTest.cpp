// Windows without its media decoders (the N editions without their Media Feature Pack):
// ctest runs this test alone with Wine told to refuse to load mfplat.dll, as such a
// Windows has none. Songs must then be refused with the reason, Ogg Vorbis must still
// play, and the process must live: a missing delay-loaded DLL would end it.
#include "playback/SongReader.h"
#include "support/ScratchFolder.h"
#include "support/windows/Wine.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(WithoutMediaFoundation, OnlyOggVorbisPlaysAndOtherSongsSayWhy)
{
    if (std::getenv("RAVELON_WITHOUT_MEDIA_FOUNDATION") == nullptr || !UnderWine())
        GTEST_SKIP() << "run by its own ctest entry, under Wine without mfplat.dll";
    ASSERT_EQ(SongFormats().size(), 1u);
    EXPECT_EQ(SongFormats()[0].name, "Ogg Vorbis");

    ScratchFolder folder;
    const OpenedSong wav = OpenSong(folder.Write("song.wav", "RIFF\x24\0\0\0WAVEfmt "));
    EXPECT_EQ(wav.reader, nullptr);
    EXPECT_NE(wav.problem.find("only Ogg Vorbis songs play here"), std::string::npos) << wav.problem;

    const OpenedSong vorbis = OpenSong(std::string(RAVELON_TEST_SONGS) + "/tone.ogg");
    ASSERT_NE(vorbis.reader, nullptr) << vorbis.problem;
    EXPECT_EQ(vorbis.reader->Frames(), 48000);
}
