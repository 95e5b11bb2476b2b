#pragma once
// What the window says: its caption, the About box, the grid's hint and the
// outcome of each load and save. Names and reasons come in as they are to be
// shown (see WindowView::DisplayText).

#include "patterns/PatternFile.h"
#include "patterns/ShowFile.h"
#include "playback/PortAddress.h"
#include "window/ControlStates.h"
#include "window/FileFilter.h"
#include "window/WindowView.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

inline constexpr const char* kApplicationTitle = "Korbisa";
inline constexpr const char* kAuthorName = "Ravelon authors";
inline constexpr const char* kAuthorContact = "ravelon@example.org";
// The port list's hint while its port works, for a parallel port; PortHint gives each kind its own.
inline constexpr const char* kPortHint = "Select parallel port";
inline constexpr const char* kQuitQuestion = "Quit now?";
// Before Open, an example, a drop or closing replaces steps that were edited and not saved.
inline constexpr const char* kDiscardQuestion = "Discard unsaved changes?";
// The desktop session is ending while edits are unsaved: kept in the recovery copy, or not.
inline constexpr const char* kSessionEndKeptQuestion =
    "The steps have unsaved changes. They are kept, and offered again when Ravelon next starts.\nEnd the session now?";
inline constexpr const char* kSessionEndLostQuestion = "The steps have unsaved changes, and no copy of them could be kept.\nEnd the session now and lose them?";
// What the system shows, as the session ends, of why this program would rather it did not
// yet: the unsaved pattern, named by its file where it has one.
std::string UnsavedStepsReason(const std::string& shownPattern);
// Offered at start for steps a process left unsaved (killed, crashed, its session ended).
std::string RestoreQuestion(std::int64_t writtenAt);
// The recovery copy could not be written; told once a run.
std::string RecoveryFailedText(const std::string& shownFolder, const std::string& shownReason);

// A key the window answers, as every face names it; each face maps it to its own keys
// (Windows adds the keypad's + and -, and Shift with = for +).
enum class Key { None, O, S, Q, I, F, F5, Plus, Equal, Minus, A, E, M, T };
struct Shortcut {
    Key key = Key::None;
    bool ctrl = false;
    bool alt = false;
    bool operator==(const Shortcut&) const = default;
};
// Pressed in the grid, three times or more, sets the interval to the taps' beat (see TapTempo).
inline constexpr Shortcut kTapTempoKey{Key::T, false, false};
// "Ctrl+O", "F5", "Ctrl++", "Alt+A".
std::string ShortcutText(const Shortcut& shortcut);

// Each control's words, the same on every face: the caption it shows ("" for a picture
// alone; "&" marks the letter that Alt presses it with), its hint, what a screen reader
// calls it, and the keys that press it.
struct ControlText {
    Control control;
    std::string_view caption;
    std::string_view hint;
    std::string_view name;
    // What a screen reader adds to the name; "" for the hint and the first key (see Description).
    std::string_view description;
    std::array<Shortcut, 2> keys{};
};
std::span<const ControlText> ControlTexts();
const ControlText& TextOf(Control control);
// What a screen reader says of a control after its name: its own description, or its
// hint with the key that presses it, "Open (Ctrl+O)".
std::string Description(Control control);
// The Alt key a caption's "&" gives its control.
std::optional<Shortcut> Mnemonic(std::string_view caption);
// Escape closes the window only from the controls a user moves through with the keys it
// means nothing to: the grid, the interval and the port list; never from the examples.
bool EscapeCloses(Control focused);

// The window's faces: its text in the old 8-point sans serif, the grid's in Arial (on
// Linux, fontconfig gives Liberation Sans for it).
inline constexpr const char* kWindowFont = "MS Sans Serif";
inline constexpr const char* kGridFont = "Arial";
// The caption of a question's box ("Quit now?", "Discard unsaved changes?").
inline constexpr const char* kConfirmCaption = "Confirm";
// The examples stand in two columns, filled top to bottom, so "Dot" and "Dot-back" are
// on the left and "Line" and "All" on the right.
inline constexpr std::size_t kExamplesPerColumn = 2;

// The frames' captions, and the words for what has no control of its own.
inline constexpr const char* kControlFrameCaption = "Control";
inline constexpr const char* kStatusFrameCaption = "Status";
inline constexpr const char* kStepsFrameCaption = "Current";
// What assistive technology calls the port list, which otherwise says only its item.
inline constexpr const char* kPortLabel = "Port";
// The message line that says why the lights stay dark.
inline constexpr const char* kPortProblemName = "Why the lights stay dark";
// The port list of --list-ports: a serial port the kernel writes its own messages to is
// never offered, and a system without any parallel port is told so once, with where to go instead.
inline constexpr const char* kKernelConsoleNotOffered = "the kernel's console: not offered";
inline constexpr const char* kNoParallelPortNote =
    "The system sees no parallel port: a USB serial board, an FTDI chip or a network output drives the lights instead "
    "(see \"Lights without a parallel port\" in the README).";
// What a screen reader is told as playing starts and stops, wherever the key was pressed.
inline constexpr const char* kPlayingNotice = "playing";
inline constexpr const char* kStoppedNotice = "stopped";
// The one action of a channel cell, named as screen readers look for it (lower case: a
// reader that finds no action of this name does not say a cell's new state).
inline constexpr const char* kToggleActionName = "toggle";
// A button's one action, where a screen reader asks what it is called.
inline constexpr const char* kPressActionName = "Press";
// The button beside a form's file line, which opens the system's dialog for a file.
inline constexpr const char* kBrowseLabel = "Browse\u2026";

// `text` with its control characters but the line end shown as "\x1b" and the like: a
// name from outside (a host typed in a form, a device's) must not steer a terminal.
std::string ControlsEscaped(std::string_view text);

// Said on the terminal and the message line when the network outputs' file cannot be
// kept, with why: the outputs of this run stay in memory.
std::string UnrememberedOutputsText(const std::string& why);

// A network output's entry in the port list as its hint shows it: its name whole, which
// the closed list may cut, and its line as the settings file keeps it.
std::string NetworkOutputHint(const NetworkAddress& output);

// The port list's hint while a port of this kind is chosen and works.
std::string PortHint(const PortAddress& chosen);

std::string WindowCaption();
std::string AboutText();
// A step number as the grid's narrow first column shows it: whole up to 99; from 100
// on, its last two digits, with every hundredth row marked ("00" set apart), so that the
// place in a long sequence reads at a glance as it scrolls by. The hint names the row in full.
struct ShownStepNumber {
    std::string digits;
    bool hundredMark = false;
    bool operator==(const ShownStepNumber&) const = default;
};
ShownStepNumber StepNumberShown(int row);
// How the first column shows `cell`, the text it holds for step `row`, when that is the
// row's own number; any other text is shown whole or not at all.
std::optional<ShownStepNumber> OwnStepNumberShown(int row, const std::string& cell);

// The grid's hint over cell (column, row) of a table with `rowCount` rows.
std::string CellHint(int column, int row, int rowCount);

// What a screen reader is told of the grid, in the same words on every face: a row by its
// step number in full (the column of numbers shows only two digits past 99), a channel
// column by its number, and a cell by both, its value saying whether the channel is lit.
std::string GridRowName(int row);
std::string GridColumnName(int column);
std::string GridCellName(int column, int row);
inline const char* GridCellValue(bool on) { return on ? "on" : "off"; }
// A lamp is named as its channel's column, and says whether it is lit in the same words as a cell.
inline std::string LampName(int channel) { return GridColumnName(channel); }
inline const char* LampValue(bool on) { return GridCellValue(on); }

// What the progress of a long load, save or reading of a song says while it shows.
std::string_view ProgressText(FileWork work);
inline constexpr const char* kCancelCaption = "Cancel";
// What a screen reader calls the loudness strip beside the grid.
inline constexpr const char* kLoudnessStripName = "Song loudness";

// The warning a load ends with, or nothing: a loaded or cancelled file says
// nothing, and an empty one only beeps.
std::optional<std::string> LoadWarning(const LoadResult& result, const std::string& shownName, const std::string& shownReason);
// The warning a save ends with, or nothing when it saved.
std::optional<std::string> SaveWarning(const SaveResult& result, const std::string& shownName, const std::string& shownReason);

// Why the song is not heard, for the message line and the terminal: what the sound system
// said, and that the lights play on meanwhile.
std::string SoundFailureText(std::string_view why);

// The Open dialog's choices, the first chosen by default: each label as the dialog shows
// it, and the names it shows, as lower-case patterns ("*" for any name); a face whose
// dialog tells cases apart matches both. Save keeps the pattern files' own choices
// (PatternFileName.h).
const std::vector<FileFilter>& OpenDialogFilters();

// Shows: a pattern with its song. Loading one that cannot be read, or whose pattern
// cannot be loaded, changes nothing and says why.
std::string ShowReadWarning(const ReadShow& read, const std::string& shownShow, const std::string& shownReason);
std::string ShowPatternWarning(const std::string& shownShow, const std::string& patternWarning);
// The message line's words for a show's song that cannot be heard (missing, or not
// decodable here): the steps are loaded, and the song stays named for the next Save.
std::string SongUnplayableText(const std::string& shownSong, const std::string& shownWhy);
// Save with a song writes the pattern, then the show beside it; each says which failed.
std::string ShowNotWrittenNote(const std::string& shownShow);
std::string ShowSaveWarning(const std::string& shownPattern, const std::string& showWarning);
// A name the show's text cannot hold (not UTF-8, a line break, spaces at either end).
std::string ShowNameRefusedText(const std::string& shownPattern, const std::string& shownShow, const std::string& shownName);
