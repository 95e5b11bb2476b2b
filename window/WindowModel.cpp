#include "window/WindowModel.h"

#include "core/Examples.h"
#include "patterns/PatternFile.h"
#include "patterns/PatternFileName.h"
#include "playback/GridFollowing.h"
#include "playback/PortAdvice.h"
#include "playback/PortFailures.h"
#include "window/NetworkOutputForm.h"
#include "window/WindowTexts.h"

#include "core/SystemError.h"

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
    runOutput_ = output;
    ListNetworkOutputs(output);
}

void WindowModel::ListNetworkOutputs(const std::optional<NetworkAddress>& choose)
{
    const PortAddress before = ports_.ChosenPort().address;
    ports_.ShowNetworkOutputs(settings_.outputs, runOutput_);
    if (choose)
        ports_.ChooseAddress(*choose);
    ShowPorts(before);
}

void WindowModel::FollowChosenPort()
{
    portAddress_ = ports_.ChosenPort().address;
    // Choosing another port lets the network output of the last run go, which ends its
    // stream so the controller lets go at once. The list is locked while playing.
    if (heldNetworkWriter_ && !(heldNetworkAddress_ == portAddress_) && !player_.IsRunning()) {
        heldNetworkWriter_.reset();
        player_.ForgetFinishedRun();
    }
    shownPortHint_ = PortHint(portAddress_);
    view_.ShowPortHint(shownPortHint_);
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
    portName_ = port.name;
    portAddress_ = port.address;
    std::shared_ptr<PortWriter> writer = WriterFor(port.address);
    portDevice_ = writer->Device();
    const auto* network = std::get_if<NetworkAddress>(&port.address);
    droppedStepsNote_ = network ? DroppedStepsNote(*network, player_.Interval()) : std::string();
    reportedFailures_ = 0;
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
    ShowPortHint(PortState::Unknown);
}

std::shared_ptr<PortWriter> WindowModel::WriterFor(const PortAddress& address)
{
    // The same network output plays on with the writer that kept it alive since OFF.
    if (heldNetworkWriter_ && heldNetworkAddress_ == address)
        return heldNetworkWriter_;
    // Another port ends the held output's stream.
    heldNetworkWriter_.reset();
    std::shared_ptr<PortWriter> writer = openPort_(address);
    if (std::holds_alternative<NetworkAddress>(address)) {
        heldNetworkWriter_ = writer;
        heldNetworkAddress_ = address;
    }
    return writer;
}

void WindowModel::Stop()
{
    player_.Stop();
    // Once more, so the lamps keep the last byte actually played.
    CatchUp();
    struckStep_ = 0;
    view_.RepaintGridNow();
    ShowMode(WindowMode::Stopped);
    droppedStepsNote_.clear();
    ShowPortHint(shownPortState_);
}

void WindowModel::ChangeInterval(int milliseconds)
{
    player_.SetInterval(milliseconds);
    view_.ShowInterval(player_.Interval());
    if (player_.IsRunning() && heldNetworkWriter_) {
        droppedStepsNote_ = DroppedStepsNote(std::get<NetworkAddress>(heldNetworkAddress_), player_.Interval());
        ShowPortHint(shownPortState_);
    }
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
    ReportPort(played.port);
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

void WindowModel::ReportPort(PortState latest)
{
    const PortFailures failures = player_.Failures();
    if (failures.count != reportedFailures_) {
        reportedFailures_ = failures.count;
        // With the advice --list-ports gives, not the system's bare words.
        const std::string description =
            DescribePortFailure(portName_, portDevice_, PortAdvice(portAddress_, portDevice_, failures.error));
        // The user learns why the lights stay dark in the window and from wherever the
        // program was started, in the same words.
        view_.TellTerminal("ravelon: " + description);
        portReason_ = view_.DisplayText(description);
        // A port that failed and works again within one look is not worth a message.
        if (latest != PortState::Written) {
            shownProblem_ = portReason_;
            view_.ShowPortProblem(shownProblem_);
        }
    }
    if (latest == PortState::Written && !shownProblem_.empty()) {
        shownProblem_.clear();
        view_.ShowPortProblem(shownProblem_);
    }
    ShowPortHint(latest);
}

void WindowModel::ShowPortHint(PortState latest)
{
    // The failure only while it fails; a port that works again loses the reason, and finds
    // it again should it fail anew.
    shownPortState_ = latest;
    std::string hint = PortHint(portAddress_);
    if (player_.IsRunning() && !droppedStepsNote_.empty())
        hint += '\n' + droppedStepsNote_;
    if (latest == PortState::Unavailable && !portReason_.empty())
        hint += '\n' + portReason_;
    if (hint != shownPortHint_) {
        shownPortHint_ = std::move(hint);
        view_.ShowPortHint(shownPortHint_);
    }
}

void WindowModel::RememberFolderOf(const std::string& fileName)
{
    lastFolder_ = FolderOf(fileName);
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
    RememberFolderOf(fileName);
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
    RememberFolderOf(chosen);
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

void WindowModel::MouseEdit(EditButton button, int column, int row)
{
    if (::MouseEdit(steps_, button, column, row)) {
        unsaved_.Edited();
        view_.RepaintGrid();
    }
}

void WindowModel::Invert(const CellRect& selection)
{
    InvertCells(steps_, selection);
    unsaved_.Edited();
    view_.RepaintGrid();
}

void WindowModel::Fill(const CellRect& selection)
{
    FillCells(steps_, selection);
    unsaved_.Edited();
    view_.RepaintGrid();
}

void WindowModel::AddStep()
{
    if (!controls_.Enabled(Control::AddStep))
        return;
    ::AddStep(steps_);
    unsaved_.Edited();
    view_.StepsChanged();
}

void WindowModel::RemoveStep()
{
    if (!controls_.Enabled(Control::RemoveStep))
        return;
    if (::RemoveStep(steps_) == StepRemoval::RefusedAtOneStep)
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

std::string WindowModel::CellHint(int column, int row) const
{
    return ::CellHint(column, row, steps_.RowCount());
}

void WindowModel::UseNetworkSettings(NetworkSettings settings, SettingsSaver save)
{
    settings_ = std::move(settings);
    saveSettings_ = std::move(save);
    ListNetworkOutputs();
}

std::optional<NetworkAddress> WindowModel::AddNetworkOutput()
{
    NetworkAddress shown;
    if (!settings_.outputs.empty()) {
        // A second controller is most often set up as the first.
        shown = settings_.outputs.back();
        shown.host.clear();
    }
    const Form form = NetworkOutputForm(shown, [this](const NetworkAddress& output) { return FlashNetworkOutput(output); });
    const std::optional<Form::Values> values = view_.AskForm(form);
    if (!values)
        return std::nullopt;
    const ParsedNetworkOutput parsed = NetworkOutputFromForm(*values);
    if (!parsed.address)
        return std::nullopt;
    if (std::find(settings_.outputs.begin(), settings_.outputs.end(), *parsed.address) == settings_.outputs.end()) {
        settings_.outputs.push_back(*parsed.address);
        SaveNetworkOutputs();
    }
    ListNetworkOutputs(parsed.address);
    return parsed.address;
}

std::optional<NetworkAddress> WindowModel::RemoveNetworkOutput()
{
    if (settings_.outputs.empty())
        return std::nullopt;
    Form form;
    form.title = "Remove network output";
    FormField which{FormField::Kind::Choice, "Output", NetworkOutputName(settings_.outputs.front()), {}};
    for (const NetworkAddress& output : settings_.outputs)
        which.choices.push_back(NetworkOutputName(output));
    form.fields.push_back(std::move(which));
    form.check = [](const Form::Values&, Form::Press) { return std::string(); };
    const std::optional<Form::Values> values = view_.AskForm(form);
    if (!values || values->empty())
        return std::nullopt;
    const auto removed = std::find_if(settings_.outputs.begin(), settings_.outputs.end(),
                                      [&](const NetworkAddress& output) { return NetworkOutputName(output) == values->front(); });
    if (removed == settings_.outputs.end())
        return std::nullopt;
    const NetworkAddress output = *removed;
    settings_.outputs.erase(removed);
    SaveNetworkOutputs();
    // A removed output lets go of its controller, unless it is playing now; then when it stops and another port plays.
    if (heldNetworkWriter_ && heldNetworkAddress_ == PortAddress(output) && !player_.IsRunning())
        heldNetworkWriter_.reset();
    ListNetworkOutputs();
    return output;
}

void WindowModel::SaveNetworkOutputs()
{
    if (const int error = saveSettings_(settings_); error != 0)
        view_.Warn("The network outputs could not be saved for the next run: " + view_.DisplayText(SystemErrorText(error)));
}

std::string WindowModel::FlashNetworkOutput(const NetworkAddress& output)
{
    const std::shared_ptr<PortWriter> writer = openPort_(output);
    static_cast<void>(writer->Open([] { return true; }));
    if (writer->Write(0xFF) == PortState::Written)
        return "The eight channels were sent lit.";
    return view_.DisplayText(DescribePortFailure(NetworkOutputName(output), writer->Device(), PortAdvice(PortAddress(output), writer->Device(), writer->LastError())));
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
