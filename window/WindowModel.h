#pragma once
// What the window decides, for every face: the steps and their player, what is
// locked while playing, start and stop, the file flows and their messages, the
// examples, editing, what a catch-up with playback shows, and the close
// confirmation. The port list, what is said of the port, the network outputs and
// the output held between runs are classes of their own, which the model owns and
// ties together. A face hands each event to one of these calls and draws what the
// model tells its WindowView.
//
// Everything here runs on the window's thread, but for the one call the output
// thread makes (WindowView::WakeFromOutputThread).

#include "core/CellRect.h"
#include "core/Editing.h"
#include "core/StepTable.h"
#include "playback/EnvelopeWorker.h"
#include "playback/Player.h"
#include "playback/PortAddress.h"
#include "playback/PortWriter.h"
#include "playback/SongEnvelope.h"
#include "window/CloseConfirmation.h"
#include "window/CommandLine.h"
#include "window/ControlStates.h"
#include "window/GridFollower.h"
#include "window/HeldNetworkOutput.h"
#include "window/NetworkOutputs.h"
#include "window/NetworkSettings.h"
#include "window/PortListModel.h"
#include "window/PortStatus.h"
#include "window/SaveStart.h"
#include "window/TapTempo.h"
#include "window/RecoveryCopy.h"
#include "window/UnsavedChanges.h"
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
    using SettingsSaver = NetworkOutputs::Saver;
    // Why a song cannot be heard on this system ("" when it can): missing, or not decodable.
    using SongCheck = std::function<std::string(const std::string& fileName)>;

    WindowModel(WindowView& view, PortOpener openPort, Player::TimerFactory makeTimer);
    // Stops playing first: the output thread reads the steps, which go with the model.
    ~WindowModel();
    WindowModel(const WindowModel&) = delete;
    WindowModel& operator=(const WindowModel&) = delete;

    // To read: every change goes through the calls below, which tell the face and the unsaved edits.
    const StepTable& Steps() const { return steps_; }
    const Player& Timer() const { return player_; }
    const ControlStates& Controls() const { return controls_; }

    // The headers and step numbers of a new window, and its port list.
    void Create();

    // A button or its shortcut: it does what the button does, and only while the button
    // is enabled, so a key does nothing the button, locked while playing, would not.
    void Press(Control control);

    // The port list.
    const PortListModel& Ports() const { return ports_; }
    // The devices the face's search found, listed after the parallel ports.
    void PortsFound(const std::vector<DevicePort>& devices);
    // The list drops down: the network outputs are read again, so those other windows
    // added show and those they removed go; the chosen port stays chosen.
    void PortListOpens();
    // The user picked the list's entry at `index`: a port to play to, or Add or Remove.
    void PortPicked(int index);
    // Lists and chooses an output for this run only (--output): played to, not remembered.
    void PlayToNetworkOutput(const NetworkAddress& output);
    // The interval the command line gives, and its song, which plays with the steps from ON.
    void UseCommandLine(const CommandLine& command);
    // The song that plays with the steps from ON, or none. `byUser`: the user attached,
    // changed or removed it, which is an unsaved change; a file or the command line
    // naming the song is not.
    void AttachSong(std::optional<Player::Song> song, bool byUser);
    const std::optional<Player::Song>& AttachedSong() const { return player_.AttachedSong(); }
    // The Music button: the song's form (see MusicForm). What the user attaches, changes or
    // removes there is an unsaved change; the same song and offset again change nothing.
    void ChooseMusic();
    // How a song is opened for the loudness strip's envelope; tests give their own songs.
    void UseSongOpener(SongOpener open) { openSong_ = std::move(open); }
    // The loudness strip, shown while a song is attached: the level of step rows
    // `firstRow` on, `rows` of them or fewer where the steps end (see LoudnessStrip);
    // all silent while the song's envelope is not known (unreadable, or cancelled).
    std::vector<std::uint8_t> StripLevels(int firstRow, int rows) const;

    // Playing.
    void StartStop(bool start);
    void ChangeInterval(int milliseconds);
    // T in the grid: one tap of the tempo. From the third tap of a count on, the interval
    // (slider and label) follows the taps, as if the slider had moved, while playing too.
    void TapInterval();
    // Tests give the taps their own clock.
    void UseTapClock(TapTempo::Now now) { tapTempo_ = TapTempo(std::move(now)); }
    // Shows what the output thread played since the last look: the lamps, the red
    // bar, the grid's position and the port's state. The face runs it when woken.
    void CatchUp() { ShowPlayed(false); }
    // Whether the cell at (column, row) carries the red bar of the step played last.
    bool StruckThrough(int column, int row) const
    {
        return row == struckStep_ && row > 0 && column > 0 && player_.IsRunning();
    }
    // The window is going: nothing more is written to the port, and nothing is asked.
    void StopForClose() { player_.Stop(); }

    // Pattern files.
    // Where the first Open of a run starts, before anything was loaded or saved: the
    // examples that come with the program ("": wherever the dialog likes).
    void OfferExamplesFrom(std::string folder) { examplesFolder_ = std::move(folder); }
    // What the Save dialog's start asks of the system; tests give their own.
    void UseSavePlaces(SavePlaces places) { savePlaces_ = std::move(places); }
    // How a show's song is tried as it loads; tests give their own.
    void CheckSongsWith(SongCheck check) { checkSong_ = std::move(check); }
    // Open, a drop and the command line take a pattern file or a show (".rshow", any
    // case): a show loads its pattern, sets the interval and attaches its song, all or
    // nothing; a song that cannot be heard stays attached, and the message line says why.
    void Open();
    void Load(const std::string& fileName);
    // Writes the pattern file, then, while a song is attached, the show beside it.
    void Save();
    // A file dropped on the window loads only while Open could be pressed.
    bool AcceptsDrop() const { return controls_.Enabled(Control::Open); }

    // Editing. Every edit marks the steps unsaved and has the face repaint them.
    void EditWithMouse(EditButton button, int column, int row);
    void Invert(const CellRect& selection);
    void Fill(const CellRect& selection);
    void AppendStep();
    void RemoveLastStep();
    // Space on the focused cell, or a screen reader's toggle action on a cell: that one
    // channel cell turns on or off, as a left click does, while playing too. Headers and
    // cells past the table do nothing.
    void ToggleWithKey(int column, int row) { EditWithMouse(EditButton::Left, column, row); }
    // The shared operations of the window's handlers, as edits like any other.
    void ToggleStepCell(int column, int row);
    void WriteStepByte(int value, int row);
    void NumberSteps();
    // The user chose an example. Nothing happens for the example already chosen; one that
    // cannot be applied (locked, or the user kept unsaved edits) shows the choice as it was.
    void ChooseExample(int index);
    // The example the steps come from, -1 for none: a load replaces them with a file's.
    int ChosenExample() const { return chosenExample_; }
    std::string GridHint(int column, int row) const;

    // Network outputs.
    // `problem`: why changes will not be remembered ("" when they will), which the
    // message line says while no port fails.
    void UseNetworkSettings(NetworkSettings settings, SettingsSaver save, const std::string& problem = "");
    const std::vector<NetworkAddress>& KeptNetworkOutputs() const { return networkOutputs_.Kept(); }
    // Asks for a new output in the network output's form; the output added and chosen, or nothing.
    std::optional<NetworkAddress> AddNetworkOutput();
    // Asks which output to remove; the output removed, or nothing.
    std::optional<NetworkAddress> RemoveNetworkOutput();

    // The recovery copy of unsaved steps (see RecoveryCopy.h). Nothing is kept or
    // offered until the face names the folder: the user's state folder.
    // `makeFolder` creates it before the first copy; tests give their own clock.
    void KeepRecoveryCopiesIn(const std::string& folder, std::function<int()> makeFolder = {}, RecoveryCopy::Now now = RecoveryCopy::Clock::now);
    // At start: offers, one by one, the steps that processes now gone left unsaved.
    // Restored steps are unsaved edits; those the user declines are kept aside.
    void OfferLeftBehindSteps();
    // The face's wake-up, asked for with WindowView::WakeForRecoveryIn.
    void KeepRecoveryCopy();
    // The session ends, or the process was told to end: the copy is written now and
    // stays for the next start. While edits are unsaved and `mayAsk`, the user is told
    // and may keep the session going. Returns whether the session may end.
    bool SessionEnding(bool mayAsk);
    const RecoveryCopy& Recovery() const { return recovery_; }

    // About, Exit and closing. A close asked for while a file loads or saves cancels
    // the work, then closes as at any other moment.
    void About();
    void RequestClose();
    CloseConfirmation::Verdict CloseRequested();
    void AskToCloseFromEventLoop();
    // False when playing and the user does not confirm "Quit now?", or when edits are
    // unsaved and the user does not discard them.
    bool MayClose();
    bool HasUnsavedChanges() const { return unsaved_.Any(); }

private:
    void Start();
    void Stop();
    // CatchUp; `last` when playing stops, so the grid lands where the steps left it.
    void ShowPlayed(bool last);
    void ShowMode(WindowMode mode);
    // AttachSong and UseCommandLine without the close a song's reading may have put off,
    // for the flows that run them part way (a show's load) and end with that close.
    void SetSong(std::optional<Player::Song> song, bool byUser);
    void ApplyCommandLine(const CommandLine& command);
    void Edited();
    // Every edit, whatever it repaints: the steps now differ from any file.
    void MarkUnsaved();
    // The steps are a file's (`origin`), or an example's (""): nothing of them is unsaved.
    void MarkKept(const std::string& origin);
    // Loads a pattern file's steps, which then come from `origin` (the pattern, or its show);
    // whether they are the sequence now. A failure is told, within the show's warning where
    // `shownShow` names one.
    bool LoadSteps(const std::string& patternFile, const std::string& origin, const std::string& shownShow);
    void LoadShow(const std::string& showFile);
    // The show beside a saved pattern file; the warning when it could not be written.
    std::optional<std::string> SaveShow(const std::string& patternFile, const std::string& showFile);
    // Runs a load or a save, and a close asked for meanwhile once it is over.
    template <typename Work>
    auto DoFileWork(FileWork work, Work&& run);
    // Reads the attached song's envelope through, with the window's progress and Cancel.
    void ReadEnvelope(const std::string& fileName);
    // The chosen port's hint follows it, and a network output held since the last run lets go.
    void FollowChosenPort();
    // Shows the port list, and follows its choice where it moved to another port.
    void ShowPorts(const PortAddress& chosenBefore);
    // Lists the network outputs anew, choosing `choose` where given. The chosen output
    // stays listed though others removed it, but for one the user removed here.
    void ListNetworkOutputs(const std::optional<NetworkAddress>& choose = std::nullopt,
                            const std::optional<NetworkAddress>& removedHere = std::nullopt);
    // The hint's note while playing to a network output faster than its cap takes steps.
    std::string DroppedNote() const;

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
    GridFollower gridFollower_;
    PortListModel ports_;
    PortStatus portStatus_;
    NetworkOutputs networkOutputs_;
    HeldNetworkOutput heldOutput_;
    int chosenExample_ = -1;
    TapTempo tapTempo_;
    SongOpener openSong_ = OpenSong;
    // The attached song's loudness, once read through; what the strip shows.
    std::optional<SongEnvelope> envelope_;
    // Where the Open and Save dialogs start: the folder last loaded from or saved to in this run.
    std::string lastFolder_;
    // The name of the file last loaded or saved, which Save proposes.
    std::string lastName_;
    std::string examplesFolder_;
    SavePlaces savePlaces_ = SavePlaces::System();
    // The file the steps came from or went to last, "" for none.
    std::string origin_;
    SongCheck checkSong_;
    // The lines of the show loaded or saved last, written back with it (unknown keys,
    // comments); none since a pattern file alone was loaded.
    std::vector<std::string> showLines_;
    // The show the command line names, and what it said besides, which wins over the show's
    // own interval and song as it loads.
    std::optional<CommandLine> commandLine_;
    RecoveryCopy recovery_;
    bool recoveryFailureTold_ = false;
    // A load or a save is under way, and whether a close was asked for meanwhile.
    bool fileWork_ = false;
    bool closeAfterWork_ = false;
};
