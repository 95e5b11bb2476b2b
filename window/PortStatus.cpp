#include "window/PortStatus.h"

#include "playback/PortAdvice.h"
#include "window/WindowTexts.h"

PortStatus::PortStatus(WindowView& view, Clock now)
    : view_(view)
    , now_(std::move(now))
{
}

void PortStatus::Chosen(const PortAddress& address)
{
    address_ = address;
    shownHint_ = PortHint(address_);
    view_.ShowPortHint(shownHint_);
}

void PortStatus::RunStarted(const PortChoice& port, std::string device, std::string droppedNote)
{
    running_ = true;
    name_ = port.name;
    address_ = port.address;
    device_ = std::move(device);
    droppedNote_ = std::move(droppedNote);
    reportedFailures_ = 0;
    ShowHint(PortState::Unknown);
}

void PortStatus::IntervalChanged(std::string droppedNote)
{
    droppedNote_ = std::move(droppedNote);
    ShowHint(shownState_);
}

void PortStatus::RunStopped()
{
    running_ = false;
    droppedNote_.clear();
    ShowHint(shownState_);
}

void PortStatus::Report(PortState latest, const PortFailures& failures)
{
    if (failures.count != reportedFailures_) {
        reportedFailures_ = failures.count;
        // With the advice --list-ports gives, not the system's bare words.
        const std::string description = ControlsEscaped(DescribePortFailure(name_, device_, PortAdvice(address_, device_, failures.error)));
        // The user learns why the lights stay dark in the window and from wherever the
        // program was started, in the same words.
        const auto now = now_();
        if (description != toldTerminal_ || now - toldAt_ >= kRetellAfter) {
            view_.TellTerminal("ravelon: " + description);
            toldTerminal_ = description;
            toldAt_ = now;
        }
        reason_ = view_.DisplayText(description);
        // A port that failed and works again within one look is not worth a message.
        if (latest != PortState::Written) {
            const bool news = reason_ != shownProblem_;
            shownProblem_ = reason_;
            view_.ShowPortProblem(shownProblem_);
            // Said as it appears and as its reason changes, not at every step it fails again.
            if (news)
                view_.Announce(shownProblem_);
        }
    }
    if (latest == PortState::Written && !shownProblem_.empty()) {
        shownProblem_.clear();
        view_.ShowPortProblem(shownProblem_);
    }
    ShowHint(latest);
}

void PortStatus::ShowHint(PortState latest)
{
    // The failure only while it fails; a port that works again loses the reason, and finds
    // it again should it fail anew.
    shownState_ = latest;
    std::string hint = PortHint(address_);
    if (running_ && !droppedNote_.empty())
        hint += '\n' + droppedNote_;
    if (latest == PortState::Unavailable && !reason_.empty())
        hint += '\n' + reason_;
    if (hint != shownHint_) {
        shownHint_ = std::move(hint);
        view_.ShowPortHint(shownHint_);
    }
}
