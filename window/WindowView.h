#pragma once
// What the window model asks of a face: the one way the model reaches the
// screen. A face (Qt on Linux, Win32 on Windows) builds the controls, hands each
// event to the model, and implements these calls by drawing; it decides nothing.
// Whoever changes this interface changes every face with it.
//
// Texts are UTF-8. File names are the system's own bytes (UTF-8 on Windows);
// DisplayText makes them, and the system's messages, fit to show.

#include "core/CellRect.h"
#include "patterns/FileProgress.h"
#include "playback/PortAddress.h"
#include "window/ControlStates.h"
#include "window/FileFilter.h"
#include "window/PortListEntry.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Envelope: reading a song through for the loudness strip.
enum class FileWork { Load, Save, Envelope };
// A save cannot stop half way without leaving either file behind it, and is short enough
// to wait for; a load and the reading of a song offer Cancel.
constexpr bool OffersCancel(FileWork work) { return work != FileWork::Save; }

// Where `done` of `total` stands in a progress bar, whose range the toolkits count in int:
// a sequence's steps fit it as they are; a long song's frames are counted in a coarser unit.
struct BarProgress {
    int done = 0;
    int total = 0;
};
constexpr BarProgress ProgressInBar(std::int64_t done, std::int64_t total)
{
    constexpr std::int64_t kLargest = 2147483647;  // INT_MAX, the bar's largest value
    const std::int64_t unit = (total > 0 ? total : 0) / kLargest + 1;
    const auto fit = [](std::int64_t value) { return static_cast<int>(value < 0 ? 0 : value > kLargest ? kLargest : value); };
    return {fit(done / unit), fit(total / unit)};
}

// Progress of one long load, save or reading of a song, shown from its making to its end.
// Where it offers Cancel (OffersCancel), its report then returns false.
class WorkProgress {
public:
    virtual ~WorkProgress() = default;
    virtual const FileProgress& Progress() const = 0;
};

// A small form the model describes and checks: the network output's dialog, the music's,
// and any like them. The face shows the fields in order, each with its label, a line for
// the model's message under them, OK and Cancel, and the action button when there is one.
struct FormField {
    enum class Kind {
        Text,    // a line of text
        Number,  // a line of text meant for digits; the model checks it, not the face
        Choice,  // one of `choices`, chosen from a drop-down list
        File,    // a file's name: a line of text, and kBrowseLabel, which opens the system's
                 // dialog for a file to open with `filters`, the first chosen, and puts
                 // the name chosen in the line; the name is the system's (see WindowView)
    };
    Kind kind = Kind::Text;
    std::string label;
    std::string value;  // as it starts: the text, or the chosen item
    std::vector<std::string> choices;
    std::vector<FileFilter> filters{};
};

struct Form {
    // What `check` is asked for.
    enum class Press { Ok, Action };
    // A text for each field, in the fields' order; a Choice's is its item.
    using Values = std::vector<std::string>;

    std::string title;
    std::vector<FormField> fields;
    std::string action;  // the action button's label; "" for none
    // Whether the action, once its check has nothing to say, closes the form as OK does.
    bool actionCloses = false;
    // A line of plain text under the fields, about what they take; "" for none.
    std::string note;
    // Called when OK or the action is pressed, with the fields as they stand. Returns the
    // message to show ("" for none). OK closes the form only when it returns "".
    std::function<std::string(const Values& values, Press press)> check;
};

class WindowView {
public:
    virtual ~WindowView() = default;

    // Show this.
    virtual void ShowControls(const ControlStates& states) = 0;
    virtual void ShowLamps(std::uint8_t stepByte) = 0;
    virtual void ShowInterval(int milliseconds) = 0;
    virtual void ShowPortHint(const std::string& hint) = 0;
    // The port list's entries in order, and the one chosen. The face reports a pick by
    // its index; while the model asks what an Add or Remove entry stands for, the list
    // already shows the chosen port again.
    virtual void ShowPortList(const std::vector<PortListEntry>& entries, int chosen) = 0;
    // The example the steps come from, checked; -1 for none.
    virtual void ShowExample(int index) = 0;
    // Why the lights stay dark: the port's failure with its advice, shown in the window
    // where it can be read while playing, and told to screen readers; "" takes it away.
    virtual void ShowPortProblem(const std::string& text) = 0;
    // Says `text` once to a listening screen reader, wherever the focus is: that playing
    // started or stopped, and why the lights stay dark as that appears or changes.
    virtual void Announce(const std::string& text) = 0;

    // The grid. Rows are step rows; 0 is the header row and repaints nothing of note.
    virtual int GridTopRow() const = 0;
    virtual void ScrollGridTo(int topRow) = 0;
    // The step count, and maybe any cell, changed.
    virtual void StepsChanged() = 0;
    // Cells changed, the count did not.
    virtual void RepaintGrid() = 0;
    // These rows changed: painted together when the face next paints.
    virtual void RepaintRows(std::initializer_list<int> rows) = 0;
    // Painted before this returns, for the last look at a run.
    virtual void RepaintGridNow() = 0;

    // Ask that.
    // The grid's selected cells, which Invert and Fill work on.
    virtual CellRect GridSelection() const = 0;
    // A name chosen in the system's dialog, starting in `folder` ("": wherever the
    // dialog likes), or "" when the user cancels. Save proposes `name` ("": none).
    virtual std::string ChooseFileToOpen(const std::string& folder) = 0;
    virtual std::string ChooseFileToSave(const std::string& folder, const std::string& name) = 0;
    virtual bool Confirm(const std::string& question) = 0;
    virtual void Inform(const std::string& text) = 0;
    virtual void Warn(const std::string& text) = 0;
    virtual std::unique_ptr<WorkProgress> ShowProgress(FileWork work) = 0;
    // Shows the form, modal, until OK is accepted (returns the fields' values) or the user
    // cancels (nothing).
    virtual std::optional<Form::Values> AskForm(const Form& form) = 0;
    virtual void Beep() = 0;
    // One line for whoever started the program, where the system has such a place.
    virtual void TellTerminal(const std::string& line) = 0;
    // The system's bytes (a file name, the system's own message) as UTF-8 text to show.
    virtual std::string DisplayText(const std::string& systemText) const = 0;
    // Closes the window now; the model has already asked whatever it had to.
    virtual void Close() = 0;

    // The recovery copy of unsaved steps: has the model's KeepRecoveryCopy run on the
    // window's thread once `delay` has passed. A later call replaces an earlier one.
    virtual void WakeForRecoveryIn(std::chrono::milliseconds delay) { (void)delay; }
    // The steps now hold edits no file has, or no longer do; `pattern` names them (the
    // file they came from, shown). A system that asks programs before the session ends
    // is told why this one would rather not end yet.
    virtual void ShowUnsaved(bool unsaved, const std::string& pattern)
    {
        (void)unsaved;
        (void)pattern;
    }

    // The loudness strip beside the grid shows (the window widens by it) or goes (the window
    // is as narrow as without it); while shown, also called when what it shows changed. The
    // face asks the model for the levels of the rows in view (WindowModel::StripLevels) as
    // it paints, and repaints the strip as the grid scrolls.
    virtual void ShowLoudnessStrip(bool shown) { (void)shown; }

    // Called on the output thread, at most once a frame, while the steps play: the
    // face has the model's CatchUp run soon on the window's own thread. Must be safe
    // to call from any thread.
    virtual void WakeFromOutputThread() = 0;
};
