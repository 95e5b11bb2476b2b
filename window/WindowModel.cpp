#include "window/WindowModel.h"

#include "core/Examples.h"
#include "patterns/PatternFile.h"
#include "patterns/PatternFileName.h"
#include "patterns/ShowFile.h"
#include "patterns/SystemFiles.h"
#include "patterns/SystemPath.h"
#include "playback/SongReader.h"
#include "window/MusicForm.h"
#include "window/LoudnessStrip.h"
#include "window/NetworkOutputForm.h"
#include "window/WindowTexts.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

std::string FolderOf(const std::string& fileName)
{
    return SystemName(AbsolutePath(fileName).parent_path());
}

std::string NameOf(const std::string& fileName)
{
    return SystemName(AbsolutePath(fileName).filename());
}

// Opens the song as a run would, and lets it go.
std::string SongProblem(const std::string& fileName)
{
    const OpenedSong opened = OpenSong(fileName);
    return opened.reader ? std::string() : opened.problem;
}

// The show's interval is the slider's.
static_assert(kShowIntervalRange.least == Player::kMinInterval && kShowIntervalRange.most == Player::kMaxInterval);

} // namespace

WindowModel::WindowModel(WindowView& view, PortOpener openPort, Player::TimerFactory makeTimer)
    : view_(view)
    , openPort_(std::move(openPort))
    , player_(std::move(makeTimer))
    , closing_([this] { return player_.IsRunning() || unsaved_.Any(); }, [this] { return MayClose(); }, [this] { view_.Close(); })
    , portStatus_(view)
    , networkOutputs_(view, openPort_, [this](const NetworkAddress& output) -> std::shared_ptr<PortWriter> {
        // Between runs only: while a run's thread may still write to it, it is not the window's.
        if (player_.IsRunning() || !player_.LastRunFinished())
            return nullptr;
        return heldOutput_.SameStream(output);
    })
    , checkSong_(SongProblem)
{
}

template <typename Work>
auto WindowModel::DoFileWork(FileWork work, Work&& run)
{
    const std::unique_ptr<WorkProgress> shown = view_.ShowProgress(work);
    FileProgress progress = shown ? shown->Progress() : FileProgress{};
    // The dialog handles events while the work runs, a close among them: the close is
    // held until the work is over, and stops it at its next step.
    progress.advanced = [this, report = std::move(progress.advanced)](std::int64_t done, std::int64_t total) {
        const bool goOn = !report || report(done, total);
        return goOn && !closeAfterWork_;
    };
    fileWork_ = true;
    auto result = run(progress);
    fileWork_ = false;
    return result;
}

WindowModel::~WindowModel()
{
    // From here on the output thread reads no step and wakes no face; a thread held
    // up in the device finishes alone with its share of the port.
    player_.Stop();
}

void WindowModel::Create()
{
    for (int c = 1; c < steps_.ColCount(); ++c)
        steps_.SetCells(c, 0, std::to_string(c));
    steps_.RenumberSteps();
    view_.StepsChanged();
    ShowMode(WindowMode::Stopped);
    view_.ShowPortList(ports_.Entries(), ports_.Chosen());
    FollowChosenPort();
}

void WindowModel::ShowPorts(const PortAddress& chosenBefore)
{
    view_.ShowPortList(ports_.Entries(), ports_.Chosen());
    if (!(ports_.ChosenPort().address == chosenBefore))
        FollowChosenPort();
}

void WindowModel::PortsFound(const std::vector<DevicePort>& devices)
{
    const PortAddress before = ports_.ChosenPort().address;
    ports_.ShowDevices(devices);
    ShowPorts(before);
}

void WindowModel::PortListOpens()
{
    networkOutputs_.Refresh();
    ListNetworkOutputs();
}

void WindowModel::PortPicked(int index)
{
    const PortAddress before = ports_.ChosenPort().address;
    // The list is locked while playing: the port of the run stays chosen.
    const PortListModel::Picked picked =
        controls_.Enabled(Control::PortList) ? ports_.Pick(index) : PortListModel::Picked::Nothing;
    // The port picked, or for the two entries that are no ports, the one chosen before
    // while the form asks.
    ShowPorts(before);
    if (picked == PortListModel::Picked::AddNetworkOutput)
        AddNetworkOutput();
    else if (picked == PortListModel::Picked::RemoveNetworkOutput)
        RemoveNetworkOutput();
}

void WindowModel::UseCommandLine(const CommandLine& command)
{
    ApplyCommandLine(command);
    if (std::exchange(closeAfterWork_, false))
        RequestClose();
}

void WindowModel::ApplyCommandLine(const CommandLine& command)
{
    if (IsShowFileName(command.file))
        commandLine_ = command;
    if (command.interval)
        ChangeInterval(*command.interval);
    if (!command.music.empty())
        SetSong(Player::Song{command.music, std::chrono::milliseconds(command.offset)}, false);
}

void WindowModel::AttachSong(std::optional<Player::Song> song, bool byUser)
{
    SetSong(std::move(song), byUser);
    if (std::exchange(closeAfterWork_, false))
        RequestClose();
}

void WindowModel::SetSong(std::optional<Player::Song> song, bool byUser)
{
    const std::optional<Player::Song>& before = player_.AttachedSong();
    // An offset moved keeps the envelope; only another song, or one not read through, is read.
    const bool readAgain = song && (!before || before->fileName != song->fileName || !envelope_);
    player_.UseSong(std::move(song));
    // What was found of the song before goes with it.
    portStatus_.SongNote({});
    if (!player_.AttachedSong())
        envelope_.reset();
    else if (readAgain)
        ReadEnvelope(player_.AttachedSong()->fileName);
    view_.ShowLoudnessStrip(player_.AttachedSong().has_value());
    if (byUser)
        MarkUnsaved();
}

void WindowModel::ReadEnvelope(const std::string& fileName)
{
    envelope_.reset();
    EnvelopeResult read = DoFileWork(FileWork::Envelope, [&](const FileProgress& progress) {
        return MakeEnvelopeOnWorker(fileName, openSong_, progress.advanced);
    });
    // A song that cannot be read says why when it is played; here its strip stays silent.
    envelope_ = std::move(read.envelope);
}

std::vector<std::uint8_t> WindowModel::StripLevels(int firstRow, int rows) const
{
    if (!player_.AttachedSong())
        return {};
    static const SongEnvelope kSilent;
    return LoudnessStrip::Levels(envelope_ ? *envelope_ : kSilent, player_.AttachedSong()->offset, player_.Interval(), firstRow, rows,
                                 steps_.RowCount());
}

void WindowModel::ChooseMusic()
{
    // The song plays from ON, with the run it belongs to: it changes only while stopped.
    if (!controls_.Enabled(Control::Music))
        return;
    Form form = MusicForm(AttachedSong());
    // The last press decides: No music closes the form, OK closes it once the values are good.
    bool noMusic = false;
    form.check = [check = std::move(form.check), &noMusic](const Form::Values& values, Form::Press press) {
        noMusic = press == Form::Press::Action;
        return check(values, press);
    };
    const std::optional<Form::Values> values = view_.AskForm(form);
    if (!values)
        return;
    // Read again as accepted; a file gone since OK leaves the song as it was.
    MusicChoice choice = noMusic ? MusicChoice{} : MusicFromForm(*values);
    if (!choice.problem.empty())
        return;
    std::optional<Player::Song> song = std::move(choice.song);
    if (song && AttachedSong())
        song->device = AttachedSong()->device;
    if (song != AttachedSong())
        AttachSong(std::move(song), true);
}

void WindowModel::PlayToNetworkOutput(const NetworkAddress& output)
{
    networkOutputs_.SetRunOutput(output);
    ListNetworkOutputs(output);
}

void WindowModel::ListNetworkOutputs(const std::optional<NetworkAddress>& choose, const std::optional<NetworkAddress>& removedHere)
{
    const PortAddress before = ports_.ChosenPort().address;
    ports_.ShowNetworkOutputs(networkOutputs_.Kept(), networkOutputs_.RunOutput(), removedHere);
    if (choose)
        ports_.ChooseAddress(*choose);
    ShowPorts(before);
}

void WindowModel::FollowChosenPort()
{
    const PortAddress chosen = ports_.ChosenPort().address;
    // Choosing another port lets the network output of the last run go, which ends its
    // stream so the controller lets go at once. The list is locked while playing.
    if (heldOutput_.Holding() && !heldOutput_.Holds(chosen) && !player_.IsRunning()) {
        heldOutput_.LetGo();
        player_.ForgetFinishedRun();
    }
    portStatus_.Chosen(chosen);
}

void WindowModel::Press(Control control)
{
    // While a file loads or saves, only Exit does anything: it ends the work, then closes.
    if (!controls_.Enabled(control) || (fileWork_ && control != Control::Exit))
        return;
    switch (control) {
    case Control::Open: Open(); break;
    case Control::Save: Save(); break;
    case Control::Invert: Invert(view_.GridSelection()); break;
    case Control::Fill: Fill(view_.GridSelection()); break;
    case Control::AddStep: AppendStep(); break;
    case Control::RemoveStep: RemoveLastStep(); break;
    case Control::Music: ChooseMusic(); break;
    case Control::OnOff: StartStop(!controls_.Playing()); break;
    case Control::About: About(); break;
    case Control::Exit: RequestClose(); break;
    case Control::PortList:
    case Control::Examples:
    case Control::Interval:
    case Control::Grid:
        // Not buttons: they have calls of their own.
        break;
    }
}

void WindowModel::ShowMode(WindowMode mode)
{
    controls_ = ControlsFor(mode);
    view_.ShowControls(controls_);
}

void WindowModel::StartStop(bool start)
{
    struckStep_ = 0;
    if (start)
        Start();
    else
        Stop();
}

void WindowModel::Start()
{
    if (player_.IsRunning())
        return;
    // The port is chosen once here; the list is locked while playing.
    const PortChoice port = ports_.ChosenPort();
    // The same network output plays on with the writer that kept it alive since OFF.
    std::shared_ptr<PortWriter> writer = heldOutput_.WriterFor(port.address, openPort_);
    std::string device = writer->Device();
    // Called on the output thread, only until the player's Stop returns.
    WindowView& view = view_;
    if (!player_.Start(steps_, std::move(writer), [&view] { view.WakeFromOutputThread(); })) {
        // The last run's thread is still held up in its device: it must finish first.
        ShowMode(WindowMode::Stopped);
        view_.Beep();
        return;
    }
    gridFollower_.Reset();
    view_.ScrollGridTo(0);
    ShowMode(WindowMode::Playing);
    view_.Announce(kPlayingNotice);
    portStatus_.RunStarted(port, std::move(device), DroppedNote());
}

std::string WindowModel::DroppedNote() const
{
    const PortChoice chosen = ports_.ChosenPort();
    const auto* network = std::get_if<NetworkAddress>(&chosen.address);
    return network ? DroppedStepsNote(*network, player_.Interval()) : std::string();
}

void WindowModel::Stop()
{
    player_.Stop();
    // Once more, so the lamps keep the last byte actually played.
    ShowPlayed(true);
    struckStep_ = 0;
    view_.RepaintGridNow();
    ShowMode(WindowMode::Stopped);
    view_.Announce(kStoppedNotice);
    portStatus_.RunStopped(ports_.ChosenPort().address);
}

void WindowModel::ChangeInterval(int milliseconds)
{
    player_.SetInterval(milliseconds);
    view_.ShowInterval(player_.Interval());
    if (player_.AttachedSong())
        view_.ShowLoudnessStrip(true);
    if (player_.IsRunning())
        portStatus_.IntervalChanged(DroppedNote());
}

void WindowModel::TapInterval()
{
    if (fileWork_ || !controls_.Enabled(Control::Interval))
        return;
    // The same beat again leaves a playing schedule alone.
    if (const std::optional<int> interval = tapTempo_.Tap(); interval && *interval != player_.Interval())
        ChangeInterval(*interval);
}

void WindowModel::ShowPlayed(bool last)
{
    // The output thread wakes the face at most once a frame; this shows the step played last.
    const Player::CatchUp caughtUp = player_.CatchUpWithPlayed();
    if (caughtUp.stepsSince == 0)
        return;
    const PlayedStep& played = caughtUp.latest;
    // Each part is told only of a change, so a catch-up where nothing visible changed (one
    // step played over and over, the same byte again) draws nothing at all.
    if (shownLamps_ != played.value) {
        shownLamps_ = played.value;
        view_.ShowLamps(played.value);
    }
    portStatus_.Report(played.port, player_.Failures());
    portStatus_.ReportSound(player_.SongProblem());
    const GridFollower::Played steps{caughtUp.previousStep, caughtUp.stepsSince, played.step, steps_.RowCount() - 1,
                                     std::chrono::milliseconds(player_.Interval())};
    if (const std::optional<int> following = gridFollower_.TopRowAfter(view_.GridTopRow(), steps, last))
        view_.ScrollGridTo(*following);
    // Besides what scrolled into view, only the row losing the bar and the row getting it change.
    if (played.step != struckStep_) {
        const int previous = struckStep_;
        struckStep_ = played.step;
        view_.RepaintRows({previous, struckStep_});
    }
}

void WindowModel::Open()
{
    if (!controls_.Enabled(Control::Open))
        return;
    const std::string name = view_.ChooseFileToOpen(lastFolder_.empty() ? examplesFolder_ : lastFolder_);
    if (!name.empty())
        Load(name);
}

void WindowModel::Load(const std::string& fileName)
{
    // Replacing the steps changes their count, which the output thread holds.
    if (!controls_.Enabled(Control::Open) || !unsaved_.MayDiscard(view_))
        return;
    lastFolder_ = FolderOf(fileName);
    lastName_ = NameOf(fileName);
    if (IsShowFileName(fileName))
        LoadShow(fileName);
    else if (LoadSteps(fileName, fileName, {}))
        showLines_.clear();
    if (std::exchange(closeAfterWork_, false))
        RequestClose();
}

bool WindowModel::LoadSteps(const std::string& patternFile, const std::string& origin, const std::string& shownShow)
{
    const LoadResult result = DoFileWork(FileWork::Load, [&](const FileProgress& progress) {
        LoadResult loaded = LoadPatternFile(steps_, patternFile, progress);
        view_.StepsChanged();
        return loaded;
    });
    const bool loaded = result.status == LoadStatus::Loaded || result.status == LoadStatus::ChangedWhileRead;
    if (loaded) {
        MarkKept(origin);
        // The steps are the file's now: any example can be chosen again.
        chosenExample_ = -1;
        view_.ShowExample(chosenExample_);
    }
    if (const auto warning = LoadWarning(result, view_.DisplayText(patternFile), view_.DisplayText(result.reason)))
        view_.Warn(shownShow.empty() || loaded ? *warning : ShowPatternWarning(shownShow, *warning));
    return loaded;
}

void WindowModel::LoadShow(const std::string& showFile)
{
    std::optional<CommandLine> command = std::exchange(commandLine_, std::nullopt);
    const ReadShow read = ReadShowFile(showFile);
    const std::string shownShow = view_.DisplayText(showFile);
    if (read.status != ReadShow::Status::Read) {
        view_.Warn(ShowReadWarning(read, shownShow, view_.DisplayText(read.reason)));
        return;
    }
    // The steps first: a pattern that cannot be loaded leaves the interval and the song too.
    const ShowEntries& show = read.entries;
    if (!LoadSteps(ShowPathFromValue(showFile, show.pattern), showFile, shownShow))
        return;
    showLines_ = show.lines;
    // Save proposes the pattern beside the show, which it writes again with it.
    lastName_ = NameOf(WithPatternExtension(showFile));
    if (show.interval)
        ChangeInterval(*show.interval);
    std::optional<Player::Song> song;
    if (!show.music.empty())
        song = Player::Song{ShowPathFromValue(showFile, show.music), std::chrono::milliseconds(show.offset.value_or(0))};
    SetSong(song, false);
    // Started with this show: what its command line gave besides wins. (Without its file,
    // which this is.)
    if (command && command->file == showFile) {
        command->file.clear();
        ApplyCommandLine(*command);
        if (command->offsetGiven && command->music.empty() && AttachedSong())
            SetSong(Player::Song{AttachedSong()->fileName, std::chrono::milliseconds(command->offset)}, false);
    }
    if (const auto& attached = AttachedSong()) {
        if (const std::string why = checkSong_(attached->fileName); !why.empty())
            portStatus_.SongNote(SongUnplayableText(view_.DisplayText(attached->fileName), view_.DisplayText(why)));
    }
}

void WindowModel::Save()
{
    const SaveStart start = SaveStartFor(lastFolder_, lastName_, savePlaces_);
    const std::string chosen = view_.ChooseFileToSave(start.folder, start.name);
    if (chosen.empty())
        return;
    const std::string name = WithPatternExtension(chosen);
    lastFolder_ = FolderOf(name);
    lastName_ = NameOf(name);
    const SaveResult result = DoFileWork(FileWork::Save, [&](const FileProgress& progress) { return SavePatternFile(steps_, name, progress); });
    std::optional<std::string> warning = SaveWarning(result, view_.DisplayText(name), view_.DisplayText(result.reason));
    // With a song, the show beside the pattern keeps the two together; it names the pattern,
    // so it is written only once the pattern is.
    std::string origin = name;
    bool kept = result.saved;
    if (AttachedSong()) {
        origin = ShowNameBeside(name);
        if (warning)
            *warning += ShowNotWrittenNote(view_.DisplayText(origin));
        else if (result.saved)
            warning = SaveShow(name, origin);
        kept = kept && !warning;
    }
    if (kept)
        MarkKept(origin);
    if (warning)
        view_.Warn(*warning);
    if (std::exchange(closeAfterWork_, false))
        RequestClose();
}

std::optional<std::string> WindowModel::SaveShow(const std::string& patternFile, const std::string& showFile)
{
    const Player::Song& song = *AttachedSong();
    const std::optional<std::string> pattern = ShowValueForPath(showFile, patternFile);
    const std::optional<std::string> music = ShowValueForPath(showFile, song.fileName);
    if (!pattern || !music)
        return ShowNameRefusedText(view_.DisplayText(patternFile), view_.DisplayText(showFile),
                                   view_.DisplayText(pattern ? song.fileName : patternFile));
    ShowEntries show;
    show.lines = showLines_;
    show.pattern = *pattern;
    show.music = *music;
    show.interval = player_.Interval();
    show.offset = static_cast<int>(song.offset.count());
    const SaveResult saved = SaveShowFile(show, showFile);
    if (const auto warning = SaveWarning(saved, view_.DisplayText(showFile), view_.DisplayText(saved.reason)))
        return ShowSaveWarning(view_.DisplayText(patternFile), *warning);
    return std::nullopt;
}

void WindowModel::RequestClose()
{
    if (fileWork_)
        closeAfterWork_ = true;
    else
        closing_.RequestClose();
}

CloseConfirmation::Verdict WindowModel::CloseRequested()
{
    if (!fileWork_)
        return closing_.CloseRequested();
    closeAfterWork_ = true;
    return CloseConfirmation::Verdict::Refuse;
}

void WindowModel::AskToCloseFromEventLoop()
{
    if (fileWork_)
        closeAfterWork_ = true;
    else
        closing_.AskFromEventLoop();
}

void WindowModel::MarkUnsaved()
{
    const bool was = unsaved_.Any();
    unsaved_.Edited();
    if (!was)
        view_.ShowUnsaved(true, origin_.empty() ? std::string() : view_.DisplayText(origin_));
    if (const auto delay = recovery_.Edited())
        view_.WakeForRecoveryIn(std::chrono::ceil<std::chrono::milliseconds>(*delay));
}

void WindowModel::MarkKept(const std::string& origin)
{
    const bool was = unsaved_.Any();
    unsaved_.Kept();
    origin_ = origin;
    recovery_.Drop();
    if (was)
        view_.ShowUnsaved(false, {});
}

void WindowModel::KeepRecoveryCopiesIn(const std::string& folder, std::function<int()> makeFolder, RecoveryCopy::Now now)
{
    recovery_.KeepIn(folder, CurrentProcessStamp(), std::move(makeFolder), std::move(now));
}

void WindowModel::KeepRecoveryCopy()
{
    if (const auto delay = recovery_.KeepIfDue(steps_, origin_))
        view_.WakeForRecoveryIn(std::chrono::ceil<std::chrono::milliseconds>(*delay));
    // A failure is told once a run: the copy is a safety net, and the steps are still here to save.
    if (const auto failure = recovery_.TakeFailure(); failure && !std::exchange(recoveryFailureTold_, true))
        view_.Warn(RecoveryFailedText(view_.DisplayText(recovery_.Folder()), view_.DisplayText(*failure)));
}

bool WindowModel::SessionEnding(bool mayAsk)
{
    if (!unsaved_.Any())
        return true;
    std::string failure = recovery_.Keeping() ? recovery_.KeepNow(steps_, origin_) : std::string("no folder for it");
    if (!failure.empty())
        view_.TellTerminal(RecoveryFailedText(view_.DisplayText(recovery_.Folder()), view_.DisplayText(failure)));
    return !mayAsk || view_.Confirm(failure.empty() ? kSessionEndKeptQuestion : kSessionEndLostQuestion);
}

void WindowModel::OfferLeftBehindSteps()
{
    for (const RecoveryFiles::LeftBehind& copy : recovery_.FindLeftBehind()) {
        if (!view_.Confirm(RestoreQuestion(copy.about.writtenAt))) {
            // Never deleted unasked: the steps wait under a dated name in the same folder.
            recovery_.KeepAside(copy);
            continue;
        }
        const LoadResult result = DoFileWork(FileWork::Load, [&](const FileProgress& progress) {
            LoadResult loaded = LoadPatternFile(steps_, recovery_.PathOf(copy.stepsName), progress);
            view_.StepsChanged();
            return loaded;
        });
        if (result.status != LoadStatus::Loaded) {
            if (const auto warning = LoadWarning(result, view_.DisplayText(recovery_.PathOf(copy.stepsName)), view_.DisplayText(result.reason)))
                view_.Warn(*warning);
            recovery_.KeepAside(copy);
            continue;
        }
        // The restored steps are this run's unsaved edits now, and their copy is this run's.
        recovery_.Adopt(copy);
        origin_ = copy.about.origin;
        if (!origin_.empty())
            lastFolder_ = FolderOf(origin_);
        chosenExample_ = -1;
        view_.ShowExample(chosenExample_);
        MarkUnsaved();
        if (std::exchange(closeAfterWork_, false))
            RequestClose();
        return;
    }
}

void WindowModel::Edited()
{
    MarkUnsaved();
    view_.RepaintGrid();
}

void WindowModel::EditWithMouse(EditButton button, int column, int row)
{
    if (MouseEdit(steps_, button, column, row))
        Edited();
}

void WindowModel::Invert(const CellRect& selection)
{
    InvertCells(steps_, selection);
    Edited();
}

void WindowModel::Fill(const CellRect& selection)
{
    FillCells(steps_, selection);
    Edited();
}

void WindowModel::ToggleStepCell(int column, int row)
{
    ToggleCell(steps_, column, row);
    Edited();
}

void WindowModel::WriteStepByte(int value, int row)
{
    steps_.ByteToStep(value, row);
    Edited();
}

void WindowModel::NumberSteps()
{
    steps_.RenumberSteps();
    Edited();
}

void WindowModel::AppendStep()
{
    if (!controls_.Enabled(Control::AddStep))
        return;
    AddStep(steps_);
    MarkUnsaved();
    view_.StepsChanged();
}

void WindowModel::RemoveLastStep()
{
    if (!controls_.Enabled(Control::RemoveStep))
        return;
    if (RemoveStep(steps_) == StepRemoval::RefusedAtOneStep)
        view_.Beep();
    else
        MarkUnsaved();
    view_.StepsChanged();
}

void WindowModel::ChooseExample(int index)
{
    if (index == chosenExample_)
        return;
    if (!controls_.Enabled(Control::Examples) || index < 0 || static_cast<std::size_t>(index) >= kExamples.size()
        || !unsaved_.MayDiscard(view_)) {
        // The choice goes back to the example the steps still come from, or to none.
        view_.ShowExample(chosenExample_);
        return;
    }
    ApplyExample(steps_, kExamples[static_cast<std::size_t>(index)]);
    MarkKept({});
    chosenExample_ = index;
    view_.StepsChanged();
    view_.ShowExample(chosenExample_);
}

std::string WindowModel::GridHint(int column, int row) const
{
    return CellHint(column, row, steps_.RowCount());
}

void WindowModel::UseNetworkSettings(NetworkSettings settings, SettingsSaver save, const std::string& problem)
{
    networkOutputs_.Use(std::move(settings), std::move(save));
    ListNetworkOutputs();
    portStatus_.Note(problem.empty() ? problem : view_.DisplayText(problem));
}

std::optional<NetworkAddress> WindowModel::AddNetworkOutput()
{
    const std::optional<NetworkAddress> added = networkOutputs_.Add();
    if (added)
        ListNetworkOutputs(added);
    return added;
}

std::optional<NetworkAddress> WindowModel::RemoveNetworkOutput()
{
    const std::optional<NetworkAddress> removed = networkOutputs_.Remove();
    if (!removed)
        return removed;
    // A removed output lets go of its controller, unless it is playing now; then when it stops and another port plays.
    if (heldOutput_.Holds(*removed) && !player_.IsRunning())
        heldOutput_.LetGo();
    ListNetworkOutputs(std::nullopt, removed);
    return removed;
}

void WindowModel::About()
{
    view_.Inform(AboutText());
}

bool WindowModel::MayClose()
{
    // While playing "Quit now?" comes first, as it always has; the unsaved edits follow.
    if (player_.IsRunning() && !view_.Confirm(kQuitQuestion))
        return false;
    if (!unsaved_.MayDiscard(view_))
        return false;
    // A clean exit: whatever was unsaved is discarded, and its copy goes with it.
    recovery_.Drop();
    return true;
}
