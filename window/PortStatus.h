#pragma once
// What the window says of its port: the port list's hint for the kind of port chosen,
// and while a run's port fails, why, told once on the terminal and in the window in
// the same words and kept in the hint for as long as it fails. A network output
// played faster than its rate cap says so in the hint while it plays.

#include "playback/PortAddress.h"
#include "playback/PortFailures.h"
#include "playback/PortWriter.h"
#include "playback/SongLink.h"
#include "window/PortListEntry.h"
#include "window/WindowView.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class PortStatus {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // A failure told on the terminal is told again for the same reason only after this:
    // a port that fails, works and fails again (a controller refusing now and then) would
    // fill the terminal otherwise.
    static constexpr std::chrono::minutes kRetellAfter{1};

    explicit PortStatus(WindowView& view, Clock now = std::chrono::steady_clock::now);

    // Another port was chosen: the hint names its kind.
    void Chosen(const PortAddress& address);
    // A run starts on `port`, through `device`; `droppedNote` is "" where every step goes out.
    void RunStarted(const PortChoice& port, std::string device, std::string droppedNote);
    void IntervalChanged(std::string droppedNote);
    void RunStopped();
    // What the latest look at the run found: the state of the step played last, and
    // the failures counted so far.
    void Report(PortState latest, const PortFailures& failures);
    // What the latest look found of the run's song: why it cannot be heard, shown while
    // it cannot, under the port's own failure; told on the terminal like it.
    void ReportSound(const SongLink::Problem& problem);

private:
    void ShowHint(PortState latest);
    // The message line: the port's failure and the song's, as they stand.
    void ShowProblems();
    // Tells the terminal, unless it was told the same within kRetellAfter.
    void Tell(const std::string& description);

    WindowView& view_;
    Clock now_;
    std::string toldTerminal_;
    std::chrono::steady_clock::time_point toldAt_{};
    bool running_ = false;
    // The port of the current run and its device, for the failure messages.
    std::string name_;
    PortAddress address_;
    std::string device_;
    // Failures of this run already told of; the reason shown while it fails.
    std::uint32_t reportedFailures_ = 0;
    std::string reason_;
    std::string shownHint_;
    // The failure the window shows, until the port works again.
    std::string shownProblem_;
    // The song's failures of this run already told of, and the one shown while the song is down.
    std::uint32_t reportedSoundFailures_ = 0;
    std::string soundProblem_;
    std::string droppedNote_;
    PortState shownState_ = PortState::Unknown;
};
