#pragma once
// What the window says of its port: the port list's hint for the kind of port chosen,
// and when a run's port fails, why, told once on the terminal and in the window in the
// same words. The window's message line comes with the first failure, shows the latest
// reason in place, and goes only once the port has worked for kWorkingBeforeLineGoes,
// so a port that fails now and then does not make the window jump; the hint holds the
// reason whole for as long as the line shows. The line is about one port: choosing
// another takes it away at once. A network output played faster than its rate cap says
// so in the hint while it plays.

#include "playback/PortAddress.h"
#include "playback/PortFailures.h"
#include "playback/PortWriter.h"
#include "playback/SongLink.h"
#include "window/PortListEntry.h"
#include "window/WindowView.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class PortStatus {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // A failure told on the terminal is told again for the same reason only after this:
    // a port that fails, works and fails again (a controller refusing now and then) would
    // fill the terminal otherwise.
    static constexpr std::chrono::minutes kRetellAfter{1};
    // How long a port must work before the message line about it goes.
    static constexpr std::chrono::seconds kWorkingBeforeLineGoes{3};

    explicit PortStatus(WindowView& view, Clock now = std::chrono::steady_clock::now);

    // What the message line says while no port fails ("" for nothing): that the network
    // outputs will not be remembered, and why.
    void Note(std::string note);
    // Another port was chosen: the hint names its kind.
    void Chosen(const PortAddress& address);
    // A run starts on `port`, through `device`; `droppedNote` is "" where every step goes out.
    void RunStarted(const PortChoice& port, std::string device, std::string droppedNote);
    void IntervalChanged(std::string droppedNote);
    // The run ended; `chosen` is the port chosen now, which may no longer be the run's.
    void RunStopped(const PortAddress& chosen);
    // What the latest look at the run found: the state of the step played last, and
    // the failures counted so far.
    void Report(PortState latest, const PortFailures& failures);
    // What the latest look found of the run's song: why it cannot be heard, shown while
    // it cannot, under the port's own failure; told on the terminal like it.
    void ReportSound(const SongLink::Problem& problem);
    // Why the attached song cannot be heard, found before it plays (a show's song that is
    // missing or cannot be decoded here), or "": shown where the run's own sound failure
    // goes, while there is none.
    void SongNote(std::string note);

private:
    void ShowHint();
    void ShowProblem(const std::string& text);
    // The line goes, unless it is about `port` (none given: it goes in any case).
    void TakeProblemAway(const std::optional<PortAddress>& port = std::nullopt);
    // The port's failure on the message line, or the note while there is none.
    void ShowMessageLine();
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
    // Failures of this run already told of.
    std::uint32_t reportedFailures_ = 0;
    std::string shownHint_;
    // The failure the window's message line shows, and the port it is about.
    std::string shownProblem_;
    std::string note_;
    PortAddress problemPort_;
    // Since when the port has worked without failing, while the line shows.
    std::optional<std::chrono::steady_clock::time_point> workingSince_;
    // The song's failures of this run already told of, and the one shown while the song is down.
    std::uint32_t reportedSoundFailures_ = 0;
    std::string soundProblem_;
    std::string songNote_;
    std::string droppedNote_;
};
