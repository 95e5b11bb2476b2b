// Show files: their text, the names they hold, and reading and writing them, by the
// system-neutral calls (so on Windows' API too, under Wine, with names in any script).
#include "patterns/ShowFile.h"

#include "patterns/SystemPath.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ShowFile, NamesEndInRshowInAnyCaseAndSitBesideTheirPattern)
{
    // The last name is nothing but the extension and still counts. Below, a trailing space or a
    // further extension is enough to refuse a name.
    for (const char* show : {"a.rshow", "A.RSHOW", "dir.r/Opening.RShow", ".rshow"})
        EXPECT_TRUE(IsShowFileName(show)) << show;
    for (const char* other : {"a.r", "a.rshow.r", "rshow", "a.rshow ", "a.rsho"})
        EXPECT_FALSE(IsShowFileName(other)) << other;
    // Just the extension is replaced, and always by lower-case ".rshow"; the rest of the name
    // keeps its case, as OPENING does.
    EXPECT_EQ(ShowNameBeside("/m/opening.r"), "/m/opening.rshow");
    EXPECT_EQ(ShowNameBeside("C:\\m\\OPENING.R"), "C:\\m\\OPENING.rshow");
}

TEST(ShowFile, TextIsReadKeyByKeyOrRefusedNamingTheLine)
{
    struct Case {
        std::string text;
        std::string problem;  // "" for a show
        ShowEntries entries;  // its keys, when a show (lines are checked apart)
    };
    const Case cases[] = {
        {"pattern = a.r\n", "", {"a.r", "", std::nullopt, std::nullopt, {}}},
        // Spaces around keys and values, CR LF, a byte order mark, comments and unknown keys.
        {"\xEF\xBB\xBF# mine\r\n  pattern=songs/a b.r  \r\nmusic\t=  K\xC3\xBCnstler/Lied.flac\r\nlights = 3\r\ninterval = 1000\r\noffset = -23\r\n",
         "",
         {"songs/a b.r", "K\xC3\xBCnstler/Lied.flac", 1000, -23, {}}},
        {"pattern = a = b.r\nmusic =\n", "", {"a = b.r", "", std::nullopt, std::nullopt, {}}},
        {"# no pattern\nmusic = s.wav\n", "it names no pattern (a line 'pattern = NAME.r')", {}},
        {"pattern =\n", "line 1: the pattern's file name is missing", {}},
        {"pattern = a.r\npattern = b.r\n", "line 2: 'pattern' is given a second time", {}},
        {"pattern = a.r\ninterval = 0\n", "line 2: the interval is a whole number of milliseconds from 1 to 1000, not '0'", {}},
        {"pattern = a.r\n\ninterval = 12ms\n", "line 3: the interval is a whole number of milliseconds from 1 to 1000, not '12ms'", {}},
        {"pattern = a.r\noffset = +5\n", "line 2: the offset is a whole number of milliseconds, negative or not, not '+5'", {}},
        {"pattern = a.r\noffset = 86400001\n", "line 2: the offset is a whole number of milliseconds, negative or not, not '86400001'", {}},
        {"pattern = caf\xE9.r\n", "it is not UTF-8 text", {}},
        {"pattern = \xED\xA0\x80.r\n", "it is not UTF-8 text", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParsedShow parsed = ParseShow(c.text);
        EXPECT_EQ(parsed.problem, c.problem);
        // Where a problem is expected, the entries are not looked at.
        if (!c.problem.empty())
            continue;
        // The parsed entries also carry the lines of the text and are compared with them. The
        // table leaves those empty, so they are dropped first.
        parsed.entries.lines.clear();
        EXPECT_EQ(parsed.entries, c.entries);
    }
}

TEST(ShowFile, SavingAgainKeepsEveryOtherLineInItsPlace)
{
    const std::string text = "# The opening\r\npattern = old.r\nlights = front, back\nmusic = old.flac\n\n# end\ninterval = 40\n";
    // The entries keep the lines they were read from, and FormatShow uses these to put changed
    // values back where they stood.
    ShowEntries show = ParseShow(text).entries;
    show.pattern = "new.r";
    show.music.clear();  // no song: its line goes
    show.interval = 125;
    show.offset = -40;   // new to the file: at its end
    // The unknown key "lights", the comments and the blank line stay, the music line goes, and the
    // interval changes in place. Offset had no line, so it is added last. CR LF endings come out
    // as LF.
    EXPECT_EQ(FormatShow(show), "# The opening\npattern = new.r\nlights = front, back\n\n# end\ninterval = 125\noffset = -40\n");
    // What it wrote reads back as it was given.
    ShowEntries again = ParseShow(FormatShow(show)).entries;
    // The second reading holds the lines of the new text, the first those of the old, so they are
    // made equal to compare just the values.
    again.lines = show.lines;
    EXPECT_EQ(again, show);
    // A show new to the disk says what it is.
    EXPECT_EQ(FormatShow({"a.r", "s.wav", 10, 0, {}}), "# A Ravelon show: a pattern and the song it plays with\npattern = a.r\nmusic = s.wav\ninterval = 10\noffset = 0\n");
}

TEST(ShowFile, NamesAreRelativeBelowTheShowsFolderAndAbsoluteElsewhere)
{
    ScratchFolder folder;
    const std::string show = folder.Name("shows/K\xC3\xBCr.rshow");
    // The value expected for a file outside the show's folder: its absolute path, written the way
    // the system calls give it.
    const auto absolute = [&folder](const std::string& name) { return SystemName(AbsolutePath(folder.Name(name))); };
    struct Case {
        std::string path;
        std::optional<std::string> value;
    };
    // "shows-other" begins with the same letters as "shows" but is not inside it, so comparing the
    // start of the text would be wrong. "songs/../b.r" is resolved before it is made relative. The
    // last three have no value: one is not UTF-8, a line break would split the line, and a space
    // at the end would be trimmed on reading.
    const Case cases[] = {
        {folder.Name("shows/a.r"), "a.r"},
        {folder.Name("shows/songs/Lied \xC3\xA9t\xC3\xA9.flac"), "songs/Lied \xC3\xA9t\xC3\xA9.flac"},
        {folder.Name("shows/songs/../b.r"), "b.r"},
        {folder.Name("music/s.wav"), absolute("music/s.wav")},
        {folder.Name("shows-other/s.wav"), absolute("shows-other/s.wav")},
        // Names a line of the show cannot hold as they are.
        {folder.Name("shows/caf\xE9.wav"), std::nullopt},
        {folder.Name("shows/two\nlines.wav"), std::nullopt},
        {folder.Name("shows/space.wav "), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<std::string> value = ShowValueForPath(show, c.path);
        EXPECT_EQ(value, c.value);
        if (value) {
            // Relative values are taken from the show's folder, not the current one, so the show's
            // own name is needed to turn them back into a path.
            EXPECT_EQ(ShowPathFromValue(show, *value), SystemName(AbsolutePath(c.path))) << "read back, it names the same file";
        }
    }
}

TEST(ShowFile, ReadsAndWritesWholeFilesOrSaysWhyNot)
{
    ScratchFolder folder;
    const std::string show = folder.Name("\xE5\xA3\xB0/Opening.rshow");
    folder.Write("\xE5\xA3\xB0/Opening.rshow", "# mine\nextra = kept\npattern = a.r\n");
    ReadShow read = ReadShowFile(show);
    ASSERT_EQ(read.status, ReadShow::Status::Read) << read.reason;
    // The entries read from the file are changed and saved, not built anew, because they carry the
    // comment and the "extra" line that must survive.
    read.entries.music = "s.wav";
    ASSERT_TRUE(SaveShowFile(read.entries, show).saved);
    EXPECT_EQ(folder.Read("\xE5\xA3\xB0/Opening.rshow"), "# mine\nextra = kept\npattern = a.r\nmusic = s.wav\n");

    EXPECT_EQ(ReadShowFile(folder.Name("missing.rshow")).status, ReadShow::Status::NotOpened);
    EXPECT_FALSE(ReadShowFile(folder.Name("missing.rshow")).reason.empty());
    const ReadShow notAFile = ReadShowFile(folder.Name("\xE5\xA3\xB0"));
    EXPECT_EQ(notAFile.status, ReadShow::Status::NotOpened) << "a folder";
    EXPECT_FALSE(notAFile.reason.empty());
    // The pattern line makes this 14 bytes longer than the limit. The rest would pass as a
    // comment, so size is the one reason to refuse it.
    folder.Write("big.rshow", "pattern = a.r\n" + std::string(kMaxShowFileSize, '#'));
    EXPECT_EQ(ReadShowFile(folder.Name("big.rshow")).status, ReadShow::Status::TooLarge);
    folder.Write("bad.rshow", "pattern = a.r\ninterval = fast\n");
    // The file can be opened and is small enough; it is the interval "fast" that makes it no show,
    // which has a status of its own.
    EXPECT_EQ(ReadShowFile(folder.Name("bad.rshow")).status, ReadShow::Status::NotAShow);

    // A folder where the show would go stays, and the save says so.
    std::filesystem::create_directories(folder.At("taken.rshow"));
    const SaveResult refused = SaveShowFile(read.entries, folder.Name("taken.rshow"));
    EXPECT_FALSE(refused.saved);
    EXPECT_FALSE(refused.reason.empty());
    // A save that fails must leave what was in its way untouched.
    EXPECT_TRUE(std::filesystem::is_directory(folder.At("taken.rshow")));
}
