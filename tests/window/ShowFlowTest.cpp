// Shows through the window model: Open, the drop and the command line take them as they
// take pattern files, Save writes one beside the pattern while a song is attached, and
// whatever fails is said, with nothing half-loaded.
#include "window/WindowModel.h"

#include "patterns/SystemPath.h"
#include "support/ManualStepTimer.h"
#include "support/RecordingPort.h"
#include "support/RecordingView.h"
#include "support/ScratchFolder.h"
#include "window/WindowTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

struct ShowFixture : ::testing::Test {
    ShowFixture()
    {
        model.CheckSongsWith([this](const std::string& fileName) {
            const auto found = songProblems.find(fileName);
            return found == songProblems.end() ? std::string() : found->second;
        });
        model.Create();
        for (int r = 1; r <= 24; ++r)
            model.WriteStepByte(0x55, r);
        model.ChangeInterval(100);
        // As it starts: the steps are no file's, and nothing is unsaved.
        view.saveName = folder.Name("start.r");
        model.Save();
    }

    std::vector<int> StepBytes() const
    {
        std::vector<int> bytes;
        for (int r = 1; r < model.Steps().RowCount(); ++r)
            bytes.push_back(model.Steps().StepToByte(r));
        return bytes;
    }
    std::string Absolute(const std::string& name) const { return SystemName(AbsolutePath(folder.Name(name))); }
    // The message line as it stands.
    std::string MessageLine() const { return view.portProblems.empty() ? std::string() : view.portProblems.back(); }

    ScratchFolder folder;
    RecordingView view;
    std::shared_ptr<RecordingPort> port = std::make_shared<RecordingPort>();
    std::shared_ptr<ManualStepTimer> timer;
    // Songs this system cannot play, and why; any other plays.
    std::map<std::string, std::string> songProblems;
    WindowModel model{view, [this](const PortAddress&) -> std::shared_ptr<PortWriter> { return port; }, ManualStepTimer::Factory(timer)};
};

} // namespace

TEST_F(ShowFixture, OpenLoadsTheShowsPatternIntervalAndSong)
{
    folder.Write("shows/steps/three.r", std::string("\x01\x02\x03", 3));
    view.openName = folder.Write("shows/Opening.RSHOW",
                                 "# mine\npattern = steps/three.r\nmusic = ../music/song.flac\ninterval = 40\noffset = -23\nlights = all\n");
    model.Press(Control::Open);

    EXPECT_TRUE(view.warnings.empty()) << view.warnings.front();
    EXPECT_EQ(StepBytes(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(view.interval, 40);
    EXPECT_EQ(model.Timer().Interval(), 40);
    ASSERT_TRUE(model.AttachedSong());
    EXPECT_EQ(model.AttachedSong()->fileName, Absolute("music/song.flac"));
    EXPECT_EQ(model.AttachedSong()->offset, std::chrono::milliseconds(-23));
    EXPECT_FALSE(model.HasUnsavedChanges());
    EXPECT_EQ(MessageLine(), "");

    // Save proposes the pattern beside the show, and writes the show again with it,
    // keeping what this version does not know.
    view.saveName.clear();
    model.Save();
    EXPECT_EQ(view.proposedNames.back(), "Opening.r");
    view.saveName = folder.Name("shows/Opening.r");
    model.Save();
    EXPECT_TRUE(view.warnings.empty()) << view.warnings.front();
    EXPECT_EQ(folder.Read("shows/Opening.r"), std::string("\x01\x02\x03", 3));
    EXPECT_EQ(folder.Read("shows/Opening.rshow"),
              "# mine\npattern = Opening.r\nmusic = " + Absolute("music/song.flac") + "\ninterval = 40\noffset = -23\nlights = all\n");
}

TEST_F(ShowFixture, ASongThatCannotPlayStaysNamedAndTheMessageLineSaysWhy)
{
    folder.Write("one.r", "\x07");
    songProblems[Absolute("gone.wav")] = "System error : No such file or directory.";
    model.Load(folder.Write("gone.rshow", "pattern = one.r\nmusic = gone.wav\n"));

    EXPECT_TRUE(view.warnings.empty()) << "the steps are loaded";
    EXPECT_EQ(StepBytes(), std::vector<int>{7});
    EXPECT_EQ(MessageLine(), SongUnplayableText(Absolute("gone.wav"), "System error : No such file or directory."));
    EXPECT_EQ(view.announced.back(), MessageLine());
    ASSERT_TRUE(model.AttachedSong());

    view.saveName = folder.Name("again");
    model.Save();
    EXPECT_EQ(folder.Read("again.rshow"), "pattern = again.r\nmusic = gone.wav\ninterval = 100\noffset = 0\n");
    // Another song, or none, takes the line away.
    model.AttachSong(std::nullopt, true);
    EXPECT_EQ(MessageLine(), "");
}

TEST_F(ShowFixture, AShowThatCannotLoadChangesNothingAndSaysWhy)
{
    model.AttachSong(Player::Song{folder.Name("before.wav")}, false);
    const std::vector<int> before = StepBytes();
    struct Case {
        std::string name;
        std::string text;  // "" for no file at all
        std::string warning;  // how it begins
    };
    const Case cases[] = {
        {"missing.rshow", "", folder.Name("missing.rshow") + "\ncould not be opened: "},
        {"nopattern.rshow", "pattern = absent.r\nmusic = s.wav\ninterval = 7\n",
         "The show " + folder.Name("nopattern.rshow") + " is not loaded: its pattern\n" + Absolute("absent.r") + "\ncould not be opened: "},
        {"empty.rshow", "pattern = empty.r\ninterval = 7\n",
         "The show " + folder.Name("empty.rshow") + " is not loaded: its pattern\n" + Absolute("empty.r") + "\nis empty"},
        {"bad.rshow", "pattern = one.r\ninterval = 7\ninterval = 8\n",
         folder.Name("bad.rshow") + "\nis not a show Ravelon can read: line 3: 'interval' is given a second time."},
    };
    folder.Write("empty.r", "");
    folder.Write("one.r", "\x07");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.warnings.clear();
        model.Load(c.text.empty() ? folder.Name(c.name) : folder.Write(c.name, c.text));
        ASSERT_EQ(view.warnings.size(), 1u);
        EXPECT_EQ(view.warnings.front().substr(0, c.warning.size()), c.warning);
        EXPECT_EQ(StepBytes(), before);
        EXPECT_EQ(model.Timer().Interval(), 100);
        ASSERT_TRUE(model.AttachedSong());
        EXPECT_EQ(model.AttachedSong()->fileName, folder.Name("before.wav"));
    }
}

TEST_F(ShowFixture, SaveWritesTheShowOnlyWithASongAndSaysWhichFileFailed)
{
    // No song: the pattern file alone, as always.
    view.saveName = folder.Name("plain");
    model.Save();
    EXPECT_TRUE(std::filesystem::exists(folder.At("plain.r")));
    EXPECT_FALSE(std::filesystem::exists(folder.At("plain.rshow")));

    model.AttachSong(Player::Song{folder.Name("songs/s.wav"), std::chrono::milliseconds(250)}, true);
    ASSERT_TRUE(model.HasUnsavedChanges());
    // The second write fails: the pattern is saved, the show is not, and the song is still unsaved.
    std::filesystem::create_directories(folder.At("taken.rshow"));
    view.saveName = folder.Name("taken.r");
    model.Save();
    ASSERT_EQ(view.warnings.size(), 1u);
    EXPECT_EQ(view.warnings.back().rfind("The steps are saved in " + folder.Name("taken.r") + ", but the show with the song is not:\n" +
                                             folder.Name("taken.rshow") + "\n",
                                         0),
              0u)
        << view.warnings.back();
    EXPECT_EQ(folder.Read("taken.r").size(), 24u);
    EXPECT_TRUE(model.HasUnsavedChanges());

    // The first write fails: the show, which would name it, is not written.
    view.saveName = folder.Name("nofolder/x.r");
    model.Save();
    ASSERT_EQ(view.warnings.size(), 2u);
    EXPECT_NE(view.warnings.back().find(ShowNotWrittenNote(folder.Name("nofolder/x.rshow"))), std::string::npos) << view.warnings.back();

    // A song's name the show's text cannot hold: the pattern is saved, the show refused.
    model.AttachSong(Player::Song{folder.Name("caf\xE9.wav")}, true);
    view.saveName = folder.Name("latin.r");
    model.Save();
    ASSERT_EQ(view.warnings.size(), 3u);
    EXPECT_EQ(view.warnings.back(), ShowNameRefusedText(folder.Name("latin.r"), folder.Name("latin.rshow"), folder.Name("caf\xE9.wav")));
    EXPECT_TRUE(std::filesystem::exists(folder.At("latin.r")));
    EXPECT_FALSE(std::filesystem::exists(folder.At("latin.rshow")));

    model.AttachSong(Player::Song{folder.Name("songs/s.wav"), std::chrono::milliseconds(250)}, true);
    view.saveName = folder.Name("both.r");
    model.Save();
    EXPECT_EQ(view.warnings.size(), 3u);
    EXPECT_FALSE(model.HasUnsavedChanges());
    EXPECT_EQ(folder.Read("both.rshow"),
              "# A Ravelon show: a pattern and the song it plays with\npattern = both.r\nmusic = songs/s.wav\ninterval = 100\noffset = 250\n");
}

TEST_F(ShowFixture, TheCommandLinesIntervalAndSongWinOverItsShow)
{
    folder.Write("one.r", "\x07");
    const std::string show = folder.Write("Show.rshow", "pattern = one.r\nmusic = a.wav\ninterval = 40\noffset = 5\n");
    model.UseCommandLine(ParseCommandLine({show, "--interval", "250", "--offset", "-23"}));
    model.Load(show);
    EXPECT_EQ(model.Timer().Interval(), 250);
    ASSERT_TRUE(model.AttachedSong());
    EXPECT_EQ(model.AttachedSong()->fileName, Absolute("a.wav"));
    EXPECT_EQ(model.AttachedSong()->offset, std::chrono::milliseconds(-23));
    // Only as it starts: opened again later, the show is the show.
    model.Load(show);
    EXPECT_EQ(model.Timer().Interval(), 40);
    EXPECT_EQ(model.AttachedSong()->offset, std::chrono::milliseconds(5));

    // A song given on the command line takes the show's place, with its own offset.
    model.UseCommandLine(ParseCommandLine({show, "--music", "b.wav"}));
    model.Load(show);
    EXPECT_EQ(model.AttachedSong()->fileName, "b.wav");
    EXPECT_EQ(model.AttachedSong()->offset, std::chrono::milliseconds(0));
}

TEST(OpenDialog, OffersBothKindsOfFileFirstThenEachThenAll)
{
    std::vector<std::string> labels;
    for (const FileFilter& filter : OpenDialogFilters())
        labels.emplace_back(filter.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Ravelon files (*.r, *.rshow)", "Patterns (*.r)", "Shows (*.rshow)", "All files"}));
}
