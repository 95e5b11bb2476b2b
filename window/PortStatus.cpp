#include "window/PortStatus.h"

#include "playback/PortAdvice.h"
#include "window/WindowTexts.h"

PortStatus::PortStatus(WindowView& view, Clock now)
    : view_(view)
    , now_(std::move(now))
{
}

void PortStatus::Note(std::string note)
{
    note_ = std::move(note);
    ShowMessageLine();
}

void PortStatus::ShowMessageLine()
{
    // The port's failure (or the note while there is none), then the song's.
    std::string line = shownProblem_.empty() ? note_ : shownProblem_;
    const std::string& song = soundProblem_.empty() ? songNote_ : soundProblem_;
    if (!song.empty())
        line += (line.empty() ? "" : "\n") + song;
    view_.ShowPortProblem(line);
}

void PortStatus::Chosen(const PortAddress& address)
{
    address_ = address;
    TakeProblemAway(address);
    ShowHint();
}

void PortStatus::RunStarted(const PortChoice& port, std::string device, std::string droppedNote)
{
    running_ = true;
    name_ = port.name;
    address_ = port.address;
    device_ = std::move(device);
    droppedNote_ = std::move(droppedNote);
    reportedFailures_ = 0;
    workingSince_.reset();
    reportedSoundFailures_ = 0;
    ShowHint();
}

void PortStatus::IntervalChanged(std::string droppedNote)
{
    droppedNote_ = std::move(droppedNote);
    ShowHint();
}

void PortStatus::RunStopped(const PortAddress& chosen)
{
    running_ = false;
    droppedNote_.clear();
    address_ = chosen;
    TakeProblemAway(chosen);
    ShowHint();
}

void PortStatus::Report(PortState latest, const PortFailures& failures)
{
    const auto now = now_();
    if (failures.count != reportedFailures_) {
        reportedFailures_ = failures.count;
        // With the advice --list-ports gives, not the system's bare words.
        const std::string description = ControlsEscaped(DescribePortFailure(name_, device_, PortAdvice(address_, device_, failures.error)));
        // The user learns why the lights stay dark in the window and from wherever the
        // program was started, in the same words.
        Tell(description);
        // Even a failure the port got over within one look: the line then stays as long
        // as for any other, and a port that keeps getting over failures keeps it.
        problemPort_ = address_;
        workingSince_.reset();
        ShowProblem(view_.DisplayText(description));
    }
    if (latest == PortState::Unavailable) {
        workingSince_.reset();
    } else if (latest != PortState::Unknown && !shownProblem_.empty()) {
        if (!workingSince_)
            workingSince_ = now;
        else if (now - *workingSince_ >= kWorkingBeforeLineGoes)
            TakeProblemAway();
    }
    ShowHint();
}

void PortStatus::Tell(const std::string& description)
{
    const auto now = now_();
    if (description != toldTerminal_ || now - toldAt_ >= kRetellAfter) {
        view_.TellTerminal("ravelon: " + description);
        toldTerminal_ = description;
        toldAt_ = now;
    }
}

void PortStatus::ReportSound(const SongLink::Problem& problem)
{
    std::string shown = soundProblem_;
    if (problem.failures != reportedSoundFailures_) {
        reportedSoundFailures_ = problem.failures;
        const std::string description = ControlsEscaped(SoundFailureText(problem.why));
        Tell(description);
        shown = view_.DisplayText(description);
    }
    if (!problem.down)
        shown.clear();
    if (shown != soundProblem_) {
        soundProblem_ = std::move(shown);
        ShowMessageLine();
        if (!soundProblem_.empty())
            view_.Announce(soundProblem_);
    }
}

void PortStatus::SongNote(std::string note)
{
    if (note == songNote_)
        return;
    songNote_ = std::move(note);
    ShowMessageLine();
    if (!songNote_.empty())
        view_.Announce(songNote_);
}

void PortStatus::ShowProblem(const std::string& text)
{
    if (text == shownProblem_)
        return;
    shownProblem_ = text;
    ShowMessageLine();
    // Said as it appears and as its reason changes, not at every step it fails again.
    view_.Announce(shownProblem_);
}

void PortStatus::TakeProblemAway(const std::optional<PortAddress>& port)
{
    if (shownProblem_.empty() || (port && *port == problemPort_))
        return;
    shownProblem_.clear();
    workingSince_.reset();
    ShowMessageLine();
}

void PortStatus::ShowHint()
{
    // The reason whole for as long as the message line shows it, maybe cut.
    std::string hint = PortHint(address_);
    if (running_ && !droppedNote_.empty())
        hint += '\n' + droppedNote_;
    if (!shownProblem_.empty())
        hint += '\n' + shownProblem_;
    if (hint != shownHint_) {
        shownHint_ = std::move(hint);
        view_.ShowPortHint(shownHint_);
    }
}
