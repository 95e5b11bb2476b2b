#pragma once
// The real window, shown (offscreen under `make bench`), with a pattern loaded through
// its Load button and playing to a RecordingPort: what the playback benchmarks hold the
// output thread and the window's catch-up to. Only the timer differs between them.

#include "playback/Player.h"
#include "support/RecordingPort.h"
#include "ui/Unit1.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>

namespace bench {

// A fresh folder under the system's temporary folder, removed with all it holds.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool IsUsable() const { return !path_.empty(); }
    std::filesystem::path File(const char* name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// CPU time the whole process has used, every thread of it, in seconds.
double ProcessCpuSeconds();
// Runs the window's event loop for `length` and nothing else on this thread; `midway`, if
// given, is called from it once, `midwayAt` in.
void RunEventLoopFor(std::chrono::milliseconds length, const std::function<void()>& midway = {},
                     std::chrono::milliseconds midwayAt = std::chrono::milliseconds(0));

// A pattern file of `steps` random step bytes; false when it could not be written.
bool WriteRandomPattern(const std::filesystem::path& file, int steps);

class PlayingWindow {
public:
    // Each run's port has room for `writesPerRun` writes, so recording allocates nothing while it plays.
    PlayingWindow(Player::TimerFactory makeTimer, std::size_t writesPerRun);

    TLightF& Window() { return *window_; }
    // Through the Load button, as the user would; false when the window did not take it.
    bool Load(const std::filesystem::path& file);
    // The slider, so the window's label and the player agree.
    void SetInterval(int milliseconds);
    void PressOn();
    void PressOff();
    // The port of the latest run; it stays readable after the run stopped.
    const RecordingPort& Port() const { return *port_; }

private:
    std::size_t writesPerRun_;
    std::shared_ptr<RecordingPort> port_;
    std::unique_ptr<TLightF> window_;
};

} // namespace bench
