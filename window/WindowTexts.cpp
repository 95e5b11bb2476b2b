/*
 * Turns the window's state and the results of its work into the words shown or spoken for them.
 * The fixed words of the controls stand in one constant table; TextOf looks a row up, and
 * Description joins its hint with ShortcutText's name for a key, taken from the row or, failing
 * that, from the caption through Mnemonic. The other functions build a text from their arguments
 * alone, the warnings choosing it by a status or by flags. Nothing here shows a message or changes
 * any state, so the functions can be called in any order. Where a result may need no words, the
 * caller gets an empty optional or an empty string.
 */
#include "window/WindowTexts.h"

#include "core/StepTable.h"
#include "core/Version.h"
#include "playback/NetworkOutputUrl.h"
#include "patterns/RecoveryFiles.h"

namespace {

// The braces fill Shortcut in its declared order: key, ctrl, alt. Being constexpr, it can be used
// inside the constexpr table below.
constexpr Shortcut Ctrl(Key key)
{
    return {key, true, false};
}

// The grid's description says how to read it; the port list's, what it is for (its name
// is its item, "LPT1").
constexpr ControlText kControlTexts[] = {
    {Control::PortList, "", kPortHint, kPortLabel, "Parallel port the steps are played to", {}},
    {Control::Open, "", "Open", "Open", "", {Ctrl(Key::O)}},
    {Control::Save, "", "Save", "Save", "", {Ctrl(Key::S)}},
    {Control::Invert, "", "Invert", "Invert", "", {Ctrl(Key::I)}},
    {Control::Fill, "", "Fill", "Fill", "", {Ctrl(Key::F)}},
    // Where "+" needs Shift, Ctrl+= is the same key.
    {Control::AddStep, "", "Increment", "Add a step", "", {Ctrl(Key::Plus), Ctrl(Key::Equal)}},
    {Control::RemoveStep, "", "Decrement", "Remove the last step", "", {Ctrl(Key::Minus)}},
    {Control::Music, "", "Music", "Music", "", {Ctrl(Key::M)}},
    // The caption keeps its first letter as the window was drawn with it (a Cyrillic
    // capital IE), which speech would spell out letter by letter; its name is plain Latin.
    {Control::Examples, "\u0415xamples", "", "Examples", "", {}},
    {Control::OnOff, "ON", "Start / Stop", "Start / Stop", "", {Shortcut{Key::F5}}},
    // The hint keeps the spelling the window always had; a screen reader, which would
    // say it as it is spelt, reads the description instead.
    {Control::Interval, "", "Interval in miliseconds", "Interval in milliseconds", "Interval in milliseconds", {}},
    {Control::Grid, "", "", "Steps", "Each row is a step, played top to bottom; columns 1 to 8 are the channels; "
                                    "T, tapped three times or more, sets the interval to the taps' beat", {}},
    {Control::About, "&About", "About", "About", "", {}},
    {Control::Exit, "&Exit", "Quit", "Exit", "", {Ctrl(Key::Q)}},
};

} // namespace

// The modifiers come first, Ctrl before Alt, then the key's name, so Ctrl with Key::Plus gives
// "Ctrl++". A key without a name here, Key::None among them, gives an empty string rather than a
// bare "Ctrl+".
std::string ShortcutText(const Shortcut& shortcut)
{
    // A key added to the Key enum needs a name here too; without one, Description would end its
    // hint in empty brackets.
    static constexpr std::pair<Key, const char*> kNames[] = {
        {Key::O, "O"}, {Key::S, "S"}, {Key::Q, "Q"}, {Key::I, "I"}, {Key::F, "F"}, {Key::F5, "F5"},
        {Key::Plus, "+"}, {Key::Equal, "="}, {Key::Minus, "-"}, {Key::A, "A"}, {Key::E, "E"}, {Key::M, "M"}, {Key::T, "T"},
    };
    std::string text = std::string(shortcut.ctrl ? "Ctrl+" : "") + (shortcut.alt ? "Alt+" : "");
    for (const auto& [key, name] : kNames) {
        if (key == shortcut.key)
            return text + name;
    }
    return {};
}

std::span<const ControlText> ControlTexts()
{
    // The span points into the constant table, which lives as long as the program, so callers may
    // keep it and the rows it gives.
    return kControlTexts;
}

const ControlText& TextOf(Control control)
{
    for (const ControlText& text : kControlTexts) {
        if (text.control == control)
            return text;
    }
    // A reference has to refer to some row, so a control that has none gets the port list's words.
    // A new control therefore needs its own row in the table.
    return kControlTexts[0];
}

std::optional<Shortcut> Mnemonic(std::string_view caption)
{
    // Only the first "&" counts, and one that ends the caption marks no letter.
    const std::size_t mark = caption.find('&');
    if (mark == std::string_view::npos || mark + 1 >= caption.size())
        return std::nullopt;
    // Clearing bit 0x20 makes an ASCII letter upper case ('a', 0x61, becomes 'A', 0x41), so the
    // case of the caption does not matter.
    const char letter = static_cast<char>(caption[mark + 1] & ~0x20);
    // Only A and E are known here: "&About" gives Alt+A and "&Exit" gives Alt+E. A caption that
    // marks another letter gets no shortcut until its key is added to this list and to
    // ShortcutText's names.
    for (const auto& [key, name] : {std::pair{Key::A, 'A'}, std::pair{Key::E, 'E'}}) {
        if (letter == name)
            return Shortcut{key, false, true};
    }
    return std::nullopt;
}

// The first source that has something wins: the row's own description, then its first key, then
// the caption's Alt letter. About has no key in its row and becomes "About (Alt+A)"; Exit has one,
// so it becomes "Quit (Ctrl+Q)" and its Alt+E goes unsaid. A control with none of the three, such
// as Examples, gets an empty string.
std::string Description(Control control)
{
    const ControlText& text = TextOf(control);
    if (!text.description.empty())
        return std::string(text.description);
    std::optional<Shortcut> key;
    if (text.keys[0].key != Key::None)
        key = text.keys[0];
    else
        key = Mnemonic(text.caption);
    if (!key)
        return {};
    return std::string(text.hint) + " (" + ShortcutText(*key) + ")";
}

bool EscapeCloses(Control focused)
{
    return focused == Control::Grid || focused == Control::Interval || focused == Control::PortList;
}

std::string ControlsEscaped(std::string_view text)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed, and then the bytes of non-ASCII UTF-8 letters would be
        // negative: they would pass for control characters and index kDigits below zero. As
        // unsigned values they are 0x80 or more and are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        // A tab or a carriage return is escaped as well; only the line feed is let through. The
        // byte 0x1B becomes the four characters \x1b, its high half giving '1' and its low half
        // 'b'.
        if ((byte < 0x20 && c != '\n') || byte == 0x7F) {
            shown += "\\x";
            shown += kDigits[byte >> 4];
            shown += kDigits[byte & 0x0F];
        } else {
            shown += c;
        }
    }
    return shown;
}

// The full stop is added here, so `why` should come without one.
std::string UnrememberedOutputsText(const std::string& why)
{
    return "Network outputs added or removed in this run will not be remembered: " + why + ".";
}

std::string NetworkOutputHint(const NetworkAddress& output)
{
    return NetworkOutputName(output) + '\n' + NetworkOutputUrl(output);
}

std::string PortHint(const PortAddress& chosen)
{
    if (std::holds_alternative<SerialAddress>(chosen))
        return "Select serial board (the lights firmware, 115200 baud)";
    if (std::holds_alternative<FtdiAddress>(chosen))
        return "Select FTDI chip (bit-bang: D0-D7 are the channels)";
    if (const auto* output = std::get_if<NetworkAddress>(&chosen))
        return "Select network output (E1.31 or Art-Net to a light controller)\n" + NetworkOutputName(*output);
    // Whatever is none of the three kinds above is taken for a parallel port, so a new kind of
    // PortAddress needs its own test before this line.
    return kPortHint;
}

std::string WindowCaption()
{
    // Starting from a std::string makes each + a string concatenation; two plain character
    // pointers could not be added.
    return std::string("Ravelon v") + kVersion + "  -  " + kAuthorName + "  (" + kAuthorContact + ")";
}

std::string AboutText()
{
    return std::string(kAuthorName) + '\n' + kAuthorContact + '\n' + kApplicationTitle + "\nBye!";
}

ShownStepNumber StepNumberShown(int row)
{
    if (row < 100)
        return {std::to_string(row), false};
    const int lastTwo = row % 100;
    // The two digits are written one by one to keep a leading zero: 205 shows as "05" without the
    // mark, while 300 shows as "00" with it.
    return {std::string(1, static_cast<char>('0' + lastTwo / 10)) + static_cast<char>('0' + lastTwo % 10), lastTwo == 0};
}

std::optional<ShownStepNumber> OwnStepNumberShown(int row, const std::string& cell)
{
    // The text must match the number exactly: for row 7, "7" is accepted but "07" or "7 " is not.
    // Row 0 and below never count as a step.
    if (row <= 0 || cell != std::to_string(row))
        return std::nullopt;
    return StepNumberShown(row);
}

// One row of the table is not counted as a time line, so a table of 17 rows reports 16.
std::string CellHint(int column, int row, int rowCount)
{
    return "Col: " + std::to_string(column) + ",  Row: " + std::to_string(row) + '\n' + std::to_string(rowCount - 1) + " time lines";
}

std::string GridRowName(int row)
{
    return "Step " + std::to_string(row);
}

std::string GridColumnName(int column)
{
    return "Channel " + std::to_string(column);
}

// The step comes first although the column is the first argument: column 3, row 5 reads "Step 5,
// channel 3". Taking the row's words from GridRowName keeps the two in step.
std::string GridCellName(int column, int row)
{
    return GridRowName(row) + ", channel " + std::to_string(column);
}

// An empty name stands for steps that have no file to be named by.
std::string UnsavedStepsReason(const std::string& shownPattern)
{
    return shownPattern.empty() ? std::string("Unsaved steps (a copy is kept for the next start)")
                                : "Unsaved steps of " + shownPattern + " (a copy is kept for the next start)";
}

std::string RestoreQuestion(std::int64_t writtenAt)
{
    return "Restore the unsaved steps from " + LocalTimeText(writtenAt) + "?";
}

std::string RecoveryFailedText(const std::string& shownFolder, const std::string& shownReason)
{
    return "The recovery copy of the unsaved steps could not be written in\n" + shownFolder + ": " + shownReason +
        "\nSave the steps to keep them.";
}

// Loaded and Cancelled yield no text. The reason is used only for NotOpened and ReadFailed; the
// other messages explain themselves.
std::optional<std::string> LoadWarning(const LoadResult& result, const std::string& shownName, const std::string& shownReason)
{
    switch (result.status) {
    case LoadStatus::Loaded:
    case LoadStatus::Cancelled:
        return std::nullopt;
    case LoadStatus::Empty:
        return shownName + "\nis empty: it has no steps to load.";
    case LoadStatus::NotOpened:
        return shownName + "\ncould not be opened: " + shownReason;
    case LoadStatus::NotPlainFile:
        return shownName + "\nis a device or a pipe, not a file: it has no steps to load.";
    case LoadStatus::TooLarge:
        return shownName + "\nholds more steps than Ravelon can play (at most " + std::to_string(StepTable::kMaxSteps) + ").";
    case LoadStatus::NoMemory:
        return shownName + "\nholds more steps than this computer's memory can take.";
    case LoadStatus::ReadFailed:
        return shownName + "\ncould not be read: " + shownReason + "\nThe steps are as they were.";
    case LoadStatus::ChangedWhileRead:
        return shownName + "\nchanged while it was read: the steps are those it held when loading began.\nOpen it again for the file as it is now.";
    }
    // The switch has no default, so a compiler that checks enum switches can point out a status
    // left without a case. This return serves a value outside the listed ones.
    return std::nullopt;
}

// The order of the tests matters, as more than one flag may be set. A cancelled save stays silent
// whatever else is set, and a damaged old file is told before the general failure, whose words
// would hide that the file on disk may now be incomplete.
std::optional<std::string> SaveWarning(const SaveResult& result, const std::string& shownName, const std::string& shownReason)
{
    if (result.cancelled)
        return std::nullopt;
    if (result.oldFileDamaged)
        return shownName + "\ncould not be saved: " + shownReason + "\nIt was being written over in place and may now be incomplete.";
    if (result.notPlainFile)
        return shownName + "\nis a device or a pipe, not a file: nothing was saved.";
    if (!result.saved)
        return shownName + "\ncould not be saved: " + shownReason;
    return std::nullopt;
}

std::string SoundFailureText(std::string_view why)
{
    return "No sound: " + std::string(why) + ". The lights go on by the system clock from where the song was; the song starts "
           "again there once the sound works.";
}

const std::vector<FileFilter>& OpenDialogFilters()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<FileFilter> filters = {
        {"Ravelon files (*.r, *.rshow)", {"*.r", "*.rshow"}},
        {"Patterns (*.r)", {"*.r"}},
        {"Shows (*.rshow)", {"*.rshow"}},
        {"All files", {"*"}},
    };
    return filters;
}

// Success is an empty string here, not an empty optional as in LoadWarning, so callers test with
// empty().
std::string ShowReadWarning(const ReadShow& read, const std::string& shownShow, const std::string& shownReason)
{
    switch (read.status) {
    case ReadShow::Status::Read:
        break;
    case ReadShow::Status::NotOpened:
        return shownShow + "\ncould not be opened: " + shownReason;
    case ReadShow::Status::NotPlainFile:
        return shownShow + "\nis a device or a pipe, not a file: it holds no show.";
    case ReadShow::Status::TooLarge:
        return shownShow + "\nis larger than any show (at most " + std::to_string(kMaxShowFileSize / 1024) + " KiB): it is not loaded.";
    // A full stop follows the reason in this message but not in the one for NotOpened.
    case ReadShow::Status::NotAShow:
        return shownShow + "\nis not a show Ravelon can read: " + shownReason + ".\nThe steps are as they were.";
    }
    return {};
}

// The first line ends in "its pattern" so that a warning beginning with the file's name, as
// LoadWarning's texts do, reads on from it.
std::string ShowPatternWarning(const std::string& shownShow, const std::string& patternWarning)
{
    return "The show " + shownShow + " is not loaded: its pattern\n" + patternWarning;
}

std::string SongUnplayableText(const std::string& shownSong, const std::string& shownWhy)
{
    return "The show's song cannot be played: " + shownWhy + " (" + shownSong + "). The steps play without it; Save keeps the song in the show.";
}

// The leading line break and the word "either" make this an ending for a message that already
// tells of a failure, not a message of its own.
std::string ShowNotWrittenNote(const std::string& shownShow)
{
    return "\nThe show " + shownShow + " was not written either.";
}

std::string ShowSaveWarning(const std::string& shownPattern, const std::string& showWarning)
{
    return "The steps are saved in " + shownPattern + ", but the show with the song is not:\n" + showWarning;
}

// Wrapped in ShowSaveWarning, so the user first reads that the steps themselves are saved, and
// then which name the show cannot hold and how to mend it.
std::string ShowNameRefusedText(const std::string& shownPattern, const std::string& shownShow, const std::string& shownName)
{
    return ShowSaveWarning(shownPattern, shownShow + "\ncannot name " + shownName +
                                             "\nA show is UTF-8 text, one name a line: rename the file so that its name is UTF-8, "
                                             "with no line break and no space at either end.");
}
std::string_view ProgressText(FileWork work)
{
    switch (work) {
    case FileWork::Load:
        return "Loading steps...";
    case FileWork::Save:
        return "Saving steps...";
    case FileWork::Envelope:
        return "Reading the song...";
    }
    // A value outside the listed ones gets an empty view, whose data() is null, so it must not be
    // handed on as a C string.
    return {};
}
