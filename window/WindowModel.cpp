#include "window/WindowModel.h"

#include "core/Examples.h"
#include "patterns/PatternFile.h"
#include "patterns/PatternFileName.h"
#include "playback/GridFollowing.h"
#include "playback/PortAdvice.h"
#include "playback/PortFailures.h"
#include "window/WindowTexts.h"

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
    PortChosen();
}

void WindowModel::PortChosen()
{
    portAddress_ = view_.ChosenPort().address;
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
    const PortChoice port = view_.ChosenPort();
    portName_ = port.name;
    portAddress_ = port.address;
    std::shared_ptr<PortWriter> writer = openPort_(port.address);
    portDevice_ = writer->Device();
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
}

void WindowModel::Stop()
{
    player_.Stop();
    // Once more, so the lamps keep the last byte actually played.
    CatchUp();
    struckStep_ = 0;
    view_.RepaintGridNow();
    ShowMode(WindowMode::Stopped);
}

void WindowModel::ChangeInterval(int milliseconds)
{
    player_.SetInterval(milliseconds);
    view_.ShowInterval(player_.Interval());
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
    // Only while it fails; a port that works again loses the reason, and finds it again
    // should it fail anew.
    std::string hint = PortHint(portAddress_);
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
    if (result.status == LoadStatus::Loaded)
        unsaved_.Kept();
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

bool WindowModel::ApplyExample(int index)
{
    if (!controls_.Enabled(Control::Examples) || index < 0 || static_cast<std::size_t>(index) >= kExamples.size()
        || !unsaved_.MayDiscard(view_))
        return false;
    ::ApplyExample(steps_, kExamples[static_cast<std::size_t>(index)]);
    unsaved_.Kept();
    view_.StepsChanged();
    return true;
}

std::string WindowModel::CellHint(int column, int row) const
{
    return ::CellHint(column, row, steps_.RowCount());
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
