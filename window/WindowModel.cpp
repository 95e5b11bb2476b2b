#include "window/WindowModel.h"

#include "core/Examples.h"
#include "patterns/PatternFile.h"
#include "patterns/PatternFileName.h"
#include "playback/GridFollowing.h"
#include "window/NetworkOutputForm.h"
#include "window/WindowTexts.h"

#include <algorithm>
#include <filesystem>

namespace {

// A folder as the system names it, through the path type in UTF-8 so that Windows'
// names survive the trip whatever the ANSI code page.
std::string FolderOf(const std::string& fileName)
{
    const std::u8string_view utf8(reinterpret_cast<const char8_t*>(fileName.data()), fileName.size());
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(utf8), error);
    if (error)
        path = std::filesystem::path(utf8);
    const std::u8string folder = path.lexically_normal().parent_path().u8string();
    return std::string(folder.begin(), folder.end());
}

} // namespace

WindowModel::WindowModel(WindowView& view, PortOpener openPort, Player::TimerFactory makeTimer)
    : view_(view)
    , openPort_(std::move(openPort))
    , player_(std::move(makeTimer))
    , closing_([this] { return player_.IsRunning() || unsaved_.Any(); }, [this] { return MayClose(); }, [this] { view_.Close(); })
    , portStatus_(view)
    , networkOutputs_(view, openPort_)
{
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

void WindowModel::PlayToNetworkOutput(const NetworkAddress& output)
{
    networkOutputs_.SetRunOutput(output);
    ListNetworkOutputs(output);
}

void WindowModel::ListNetworkOutputs(const std::optional<NetworkAddress>& choose)
{
    const PortAddress before = ports_.ChosenPort().address;
    ports_.ShowNetworkOutputs(networkOutputs_.Kept(), networkOutputs_.RunOutput());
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
    if (!controls_.Enabled(control))
        return;
    switch (control) {
    case Control::Open: Open(); break;
    case Control::Save: Save(); break;
    case Control::Invert: Invert(view_.GridSelection()); break;
    case Control::Fill: Fill(view_.GridSelection()); break;
    case Control::AddStep: AppendStep(); break;
    case Control::RemoveStep: RemoveLastStep(); break;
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
    CatchUp();
    struckStep_ = 0;
    view_.RepaintGridNow();
    ShowMode(WindowMode::Stopped);
    view_.Announce(kStoppedNotice);
    portStatus_.RunStopped();
}

void WindowModel::ChangeInterval(int milliseconds)
{
    player_.SetInterval(milliseconds);
    view_.ShowInterval(player_.Interval());
    if (player_.IsRunning())
        portStatus_.IntervalChanged(DroppedNote());
}

void WindowModel::CatchUp()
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
    const int topRow = view_.GridTopRow();
    const int following = FollowingTopRow(topRow, caughtUp.previousStep, caughtUp.stepsSince, played.step, steps_.RowCount() - 1);
    if (following != topRow)
        view_.ScrollGridTo(following);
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
    LoadResult result;
    {
        const std::unique_ptr<WorkProgress> progress = view_.ShowProgress(FileWork::Load);
        result = LoadPatternFile(steps_, fileName, progress ? progress->Progress() : FileProgress{});
        view_.StepsChanged();
    }
    if (result.status == LoadStatus::Loaded) {
        unsaved_.Kept();
        // The steps are the file's now: any example can be chosen again.
        chosenExample_ = -1;
        view_.ShowExample(chosenExample_);
    }
    if (const auto warning = LoadWarning(result, view_.DisplayText(fileName), view_.DisplayText(result.reason)))
        view_.Warn(*warning);
}

void WindowModel::Save()
{
    const std::string chosen = view_.ChooseFileToSave(lastFolder_);
    if (chosen.empty())
        return;
    lastFolder_ = FolderOf(chosen);
    const std::string name = WithPatternExtension(chosen);
    SaveResult result;
    {
        const std::unique_ptr<WorkProgress> progress = view_.ShowProgress(FileWork::Save);
        result = SavePatternFile(steps_, name, progress ? progress->Progress() : FileProgress{});
    }
    if (result.saved)
        unsaved_.Kept();
    if (const auto warning = SaveWarning(result, view_.DisplayText(name), view_.DisplayText(result.reason)))
        view_.Warn(*warning);
}

void WindowModel::Edited()
{
    unsaved_.Edited();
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
    unsaved_.Edited();
    view_.StepsChanged();
}

void WindowModel::RemoveLastStep()
{
    if (!controls_.Enabled(Control::RemoveStep))
        return;
    if (RemoveStep(steps_) == StepRemoval::RefusedAtOneStep)
        view_.Beep();
    else
        unsaved_.Edited();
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
    unsaved_.Kept();
    chosenExample_ = index;
    view_.StepsChanged();
    view_.ShowExample(chosenExample_);
}

std::string WindowModel::GridHint(int column, int row) const
{
    return CellHint(column, row, steps_.RowCount());
}

void WindowModel::UseNetworkSettings(NetworkSettings settings, SettingsSaver save)
{
    networkOutputs_.Use(std::move(settings), std::move(save));
    ListNetworkOutputs();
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
    ListNetworkOutputs();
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
    return unsaved_.MayDiscard(view_);
}
