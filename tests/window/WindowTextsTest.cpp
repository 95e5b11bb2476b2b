/*
 * Checks the words the window shows and the keys it answers to, mostly as tables of input and
 * exact text. Load and save outcomes are turned into an optional warning, where no value means
 * that nothing is said. The control texts are gone through as a whole, so a control added without
 * a row, without a name or with a key already taken makes a test fail.
 */
#include "window/WindowTexts.h"

#include "core/Version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(WindowTexts, EachLoadOutcomeHasItsText)
{
    struct Case {
        LoadStatus status;
        const char* text;  // nullptr: the load says nothing
    };
    // The limit of 2147483646 steps is one below the largest 32-bit int, which leaves room for the
    // header row in a row count of that type.
    const Case cases[] = {
        {LoadStatus::Loaded, nullptr},
        {LoadStatus::Cancelled, nullptr},
        {LoadStatus::Empty, "/p/a.r\nis empty: it has no steps to load."},
        {LoadStatus::NotOpened, "/p/a.r\ncould not be opened: No such file"},
        {LoadStatus::NotPlainFile, "/p/a.r\nis a device or a pipe, not a file: it has no steps to load."},
        {LoadStatus::TooLarge, "/p/a.r\nholds more steps than Ravelon can play (at most 2147483646)."},
        {LoadStatus::NoMemory, "/p/a.r\nholds more steps than this computer's memory can take."},
        {LoadStatus::ReadFailed, "/p/a.r\ncould not be read: No such file\nThe steps are as they were."},
        {LoadStatus::ChangedWhileRead, "/p/a.r\nchanged while it was read: the steps are those it held when loading began.\nOpen it again for the file as it is now."},
    };
    for (const Case& c : cases) {
        // "raw" is carried in the result and must not turn up in a message; the reason shown is
        // the one passed as the last argument.
        const auto warning = LoadWarning(LoadResult{c.status, 0, "raw"}, "/p/a.r", "No such file");
        // Where a text is expected, value_or turns a missing warning into "(none)", so the check
        // fails with both texts printed instead of throwing.
        if (c.text == nullptr)
            EXPECT_FALSE(warning.has_value()) << static_cast<int>(c.status);
        else
            EXPECT_EQ(warning.value_or("(none)"), c.text) << static_cast<int>(c.status);
    }
}

TEST(WindowTexts, EachSaveOutcomeHasItsText)
{
    struct Case {
        bool saved;
        bool damaged;
        bool notPlainFile;
        const char* text;
    };
    // Damage adds a sentence to the ordinary failure, while a device or pipe gets a text of its
    // own without the system's reason.
    const Case cases[] = {
        {true, false, false, nullptr},
        {false, false, false, "/p/b.r\ncould not be saved: Disk full"},
        {false, true, false, "/p/b.r\ncould not be saved: Disk full\nIt was being written over in place and may now be incomplete."},
        {false, false, true, "/p/b.r\nis a device or a pipe, not a file: nothing was saved."},
    };
    for (const Case& c : cases) {
        SaveResult result;
        result.saved = c.saved;
        result.oldFileDamaged = c.damaged;
        result.notPlainFile = c.notPlainFile;
        const auto warning = SaveWarning(result, "/p/b.r", "Disk full");
        if (c.text == nullptr)
            EXPECT_FALSE(warning.has_value());
        else
            EXPECT_EQ(warning.value_or("(none)"), c.text);
    }
}

TEST(WindowTexts, CaptionAboutAndCellHint)
{
    EXPECT_EQ(WindowCaption(), std::string("Ravelon v") + kVersion + "  -  Ravelon authors  (ravelon@example.org)");
    EXPECT_EQ(AboutText(), "Ravelon authors\nravelon@example.org\nKorbisa\nBye!");
    // The last argument is the row count with the header, so 25 rows read as 24 time lines.
    EXPECT_EQ(CellHint(3, 17, 25), "Col: 3,  Row: 17\n24 time lines");
}

TEST(WindowTexts, StepNumbersFromAHundredShowTheirLastTwoDigitsAndEveryHundredthIsMarked)
{
    struct Case {
        int row;
        ShownStepNumber shown;
    };
    // From 100 on the last two digits keep their leading zero: 105 shows "05", while 1 stays "1".
    // The flag is set when the row divides by 100. The largest int is included to show that the
    // rule holds to the end: it gives 47, without the mark.
    const Case cases[] = {
        {1, {"1", false}},     {99, {"99", false}},  {100, {"00", true}},  {105, {"05", false}},
        {199, {"99", false}},  {200, {"00", true}},  {2'147'483'600, {"00", true}}, {2'147'483'647, {"47", false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepNumberShown(c.row), c.shown) << c.row;
}

TEST(WindowTexts, EachKindOfPortHasAHintThatFitsIt)
{
    // The board's hint does not repeat its device path; the address serves here only to tell the
    // kind of port.
    EXPECT_EQ(PortHint(ParallelAddress{2}), "Select parallel port");
    EXPECT_EQ(PortHint(SerialAddress{"/dev/ttyACM0"}), "Select serial board (the lights firmware, 115200 baud)");
    EXPECT_EQ(PortHint(FtdiAddress{"i:0x0403:0x6001:0"}), "Select FTDI chip (bit-bang: D0-D7 are the channels)");
}

TEST(WindowTexts, EveryControlHasItsWordsAndNoTwoShareAKey)
{
    std::vector<Control> seen;
    // Shortcuts and caption letters go into one list, because a clash between the two kinds is as
    // bad as one within a kind.
    std::vector<std::pair<Shortcut, Control>> keys;
    for (const ControlText& text : ControlTexts()) {
        SCOPED_TRACE(std::string(text.name));
        EXPECT_EQ(std::count(seen.begin(), seen.end(), text.control), 0) << "one row a control";
        seen.push_back(text.control);
        EXPECT_FALSE(text.name.empty()) << "a screen reader names every control";
        // Compares addresses: TextOf must return the row of the table itself, not a copy or
        // another row for the same control.
        EXPECT_EQ(&TextOf(text.control), &text);
        for (const Shortcut& key : text.keys) {
            // Key::None fills the unused places in a row; collected, they would all count as
            // clashes with each other.
            if (key.key != Key::None)
                keys.emplace_back(key, text.control);
        }
        if (const auto mnemonic = Mnemonic(text.caption))
            keys.emplace_back(*mnemonic, text.control);
    }
    // Since no control was seen twice, an equal count means that none is left out.
    EXPECT_EQ(seen.size(), kControlCount) << "every control has its row";
    // The grid's tap key presses no button.
    keys.emplace_back(kTapTempoKey, Control::Grid);
    // Starting j after i compares each pair once and no key with itself. The controls are not
    // compared, so a key listed twice for the same control fails as well.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_FALSE(ShortcutText(keys[i].first).empty());
        for (std::size_t j = i + 1; j < keys.size(); ++j)
            EXPECT_FALSE(keys[i].first == keys[j].first) << ShortcutText(keys[i].first) << " presses two controls";
    }
}

TEST(WindowTexts, AScreenReaderHearsTheHintWithTheKeyOrTheControlsOwnDescription)
{
    // The rows cover the order of choice: a description of its own wins, otherwise the hint is
    // followed by the shortcut, and the caption's letter is used where there is no shortcut.
    const std::pair<Control, const char*> cases[] = {
        {Control::Open, "Open (Ctrl+O)"},
        {Control::AddStep, "Increment (Ctrl++)"},
        {Control::OnOff, "Start / Stop (F5)"},
        {Control::About, "About (Alt+A)"},     // the caption's letter
        {Control::Exit, "Quit (Ctrl+Q)"},      // a shortcut comes before the caption's letter
        {Control::Music, "Music (Ctrl+M)"},
        {Control::Interval, "Interval in milliseconds"},  // read in place of the hint, spelt right
        {Control::PortList, "Parallel port the steps are played to"},
    };
    for (const auto& [control, description] : cases)
        EXPECT_EQ(Description(control), description) << static_cast<int>(control);
    // The first letter is the Cyrillic capital that looks like a Latin E, so this caption does not
    // equal the plain word "Examples". The name beside it is spelt in Latin letters.
    EXPECT_EQ(TextOf(Control::Examples).caption, "\u0415xamples") << "the caption as the window was drawn";
    EXPECT_EQ(TextOf(Control::Examples).name, "Examples") << "read as a word";
}
