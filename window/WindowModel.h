#pragma once
// What the window decides, for every face: the steps and their player, what is
// locked while playing, start and stop, the file flows and their messages, the
// examples, adding and removing steps, what a catch-up with playback shows, the
// port's failure messages and the close confirmation. A face hands each event
// to one of these calls and draws what the model tells its WindowView.
//
// Everything here runs on the window's thread, but for the one call the output
// thread makes (WindowView::WakeFromOutputThread).

#include "core/CellRect.h"
#include "core/Editing.h"
#include "core/StepTable.h"
#include "playback/Player.h"
#include "playback/PortAddress.h"
#include "playback/PortWriter.h"
#include "window/CloseConfirmation.h"
#include "window/ControlStates.h"
#include "window/UnsavedChanges.h"
#include "window/NetworkSettings.h"
#include "window/PortListModel.h"
#include "window/WindowView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class WindowModel {
public:
    // Makes the writer for the chosen port's address when playback starts.
    using PortOpener = std::function<std::shared_ptr<PortWriter>(const PortAddress& address)>;
    // Keeps the network outputs for the next run; 0 or the system's error code.
    using SettingsSaver = std::function<int(const NetworkSettings& settings)>;

    WindowModel(WindowView& view, PortOpener openPort, Player::TimerFactory makeTimer);
    // Stops playing first: the output thread reads the steps, which go with the model.
    ~WindowModel();
    WindowModel(const WindowModel&) = delete;
    WindowModel& operator=(const WindowModel&) = delete;

    StepTable& Steps() { return steps_; }
    const StepTable& Steps() const { return steps_; }
    Player& Timer() { return player_; }
    const ControlStates& Controls() const { return controls_; }

    // The headers and step numbers of a new window, and its port list.
    void Create();

    // The port list.
    const PortListModel& Ports() const { return ports_; }
    // The devices the face's search found, listed after the parallel ports.
    void PortsFound(const std::vector<DevicePort>& devices);
    // The user picked the list's entry at `index`: a port to play to, or Add or Remove.
    void PortPicked(int index);
    // Lists and chooses an output for this run only (--output): played to, not remembered.
    void PlayToNetworkOutput(const NetworkAddress& output);

    // Playing.
    void StartStop(bool start);
    void ChangeInterval(int milliseconds);
    // Shows what the output thread played since the last look: the lamps, the red
    // bar, the grid's position and the port's state. The face runs it when woken.
    void CatchUp();
    // Whether the cell at (column, row) carries the red bar of the step played last.
    bool StruckThrough(int column, int row) const
    {
        return row == struckStep_ && row > 0 && column > 0 && player_.IsRunning();
    }

    // Pattern files.
    // Where the first Open of a run starts, before anything was loaded or saved: the
    // examples that come with the program ("": wherever the dialog likes).
    void OfferExamplesFrom(std::string folder) { examplesFolder_ = std::move(folder); }
    void Open();
    void Load(const std::string& fileName);
    void Save();
    // A file dropped on the window loads only while Open could be pressed.
    bool AcceptsDrop() const { return controls_.Enabled(Control::Open); }

    // Editing.
    void MouseEdit(EditButton button, int column, int row);
    void Invert(const CellRect& selection);
    void Fill(const CellRect& selection);
    void AddStep();
    void RemoveStep();
    // The user chose an example. Nothing happens for the example already chosen; one that
    // cannot be applied (locked, or the user kept unsaved edits) shows the choice as it was.
    void ChooseExample(int index);
    // The example the steps come from, -1 for none: a load replaces them with a file's.
    int ChosenExample() const { return chosenExample_; }
    std::string CellHint(int column, int row) const;

    // Network outputs. Without settings given, none are remembered.
    void UseNetworkSettings(NetworkSettings settings, SettingsSaver save);
    const std::vector<NetworkAddress>& NetworkOutputs() const { return settings_.outputs; }
    // Asks for a new output in the network output's form; the output added and chosen, or nothing.
    std::optional<NetworkAddress> AddNetworkOutput();
    // Asks which output to remove; the output removed, or nothing.
    std::optional<NetworkAddress> RemoveNetworkOutput();

    // About, Exit and closing.
    void About();
    void RequestClose() { closing_.RequestClose(); }
    CloseConfirmation::Verdict CloseRequested() { return closing_.CloseRequested(); }
    void AskToCloseFromEventLoop() { closing_.AskFromEventLoop(); }
    // False when playing and the user does not confirm "Quit now?", or when edits are
    // unsaved and the user does not discard them.
    bool MayClose();
    bool HasUnsavedChanges() const { return unsaved_.Any(); }

private:
    // The chosen port's hint follows it, and a network output held since the last run lets go.
    void FollowChosenPort();
    // Shows the port list, and follows its choice where it moved to another port.
    void ShowPorts(const PortAddress& chosenBefore);
    // Lists the network outputs anew, choosing `choose` where given.
    void ListNetworkOutputs(const std::optional<NetworkAddress>& choose = std::nullopt);
    void Start();
    void Stop();
    void ShowMode(WindowMode mode);
    // Tells of a port that starts failing once, in the window and on the terminal in the
    // same words, and keeps the port list's hint saying why for as long as it fails.
    void ReportPort(PortState latest);
    void RememberFolderOf(const std::string& fileName);
    std::shared_ptr<PortWriter> WriterFor(const PortAddress& address);
    void SaveNetworkOutputs();
    std::string FlashNetworkOutput(const NetworkAddress& output);
    void ShowPortHint(PortState latest);

    WindowView& view_;
    PortOpener openPort_;
    // Before the player, which holds it pinned while playing and must stop first.
    StepTable steps_;
    Player player_;
    ControlStates controls_ = ControlsFor(WindowMode::Stopped);
    UnsavedChanges unsaved_;
    CloseConfirmation closing_;
    // The step that carries the red bar: the one played last, as far as the window has caught up.
    int struckStep_ = 0;
    // The byte the lamps show, once a catch-up has shown one: lamps are told only of a change.
    std::optional<std::uint8_t> shownLamps_;
    // The port of the current run and its device, for the failure messages. The writer
    // itself is the output thread's: a device held open is closed when the thread ends.
    std::string portName_;
    PortAddress portAddress_;
    std::string portDevice_;
    // Port failures of this run already told of; the reason shown while it fails.
    std::uint32_t reportedFailures_ = 0;
    std::string portReason_;
    std::string shownPortHint_;
    // The failure the window shows, until the port works again.
    std::string shownProblem_;
    // The network output of the last run, kept after it: it keeps the controller showing the
    // last step until another port plays, the output is removed, or the window goes.
    std::shared_ptr<PortWriter> heldNetworkWriter_;
    PortAddress heldNetworkAddress_;
    // Said in the port list's hint while playing to a network output faster than its cap.
    std::string droppedStepsNote_;
    PortState shownPortState_ = PortState::Unknown;
    PortListModel ports_;
    // The --output of this run: listed with the kept ones, never saved.
    std::optional<NetworkAddress> runOutput_;
    int chosenExample_ = -1;
    NetworkSettings settings_;
    SettingsSaver saveSettings_ = [](const NetworkSettings&) { return 0; };
    // Where the Open and Save dialogs start: the folder last loaded from or saved to in this run.
    std::string lastFolder_;
    std::string examplesFolder_;
};
