#pragma once
// The progress of one long load, save or reading of a song: a small box over the window
// with what is being done, a bar, and Cancel where the work offers it (OffersCancel).
// It shows once the work has taken about half a second, so short work shows nothing.
// While it shows the window takes no input, and the window's messages are handled at
// each report, once a frame at most: the window still paints, and Cancel answers.

#include "patterns/FileProgress.h"
#include "window/WindowView.h"

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>

// How the box is paced: tests show it at once, and act on it when it shows.
struct ProgressPace {
    static constexpr std::chrono::milliseconds kShowAfter{500};
    std::chrono::milliseconds showAfter = kShowAfter;
    std::size_t chunkBytes = FileProgress::kDefaultChunkBytes;
    // Runs once, as the box shows, with the box.
    std::function<void(HWND box)> shown;
};

class ProgressBox final : public WorkProgress {
public:
    using Clock = std::chrono::steady_clock;
    // The ids of the box's controls, for tests.
    enum Id : int { kLabel = 10, kBar = 11, kCancel = IDCANCEL };

    ProgressBox(HWND owner, FileWork work, HFONT font, int dpi, ProgressPace pace);
    ~ProgressBox() override;
    ProgressBox(const ProgressBox&) = delete;
    ProgressBox& operator=(const ProgressBox&) = delete;

    const FileProgress& Progress() const override { return progress_; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool Advanced(std::int64_t done, std::int64_t total);
    void Create();
    // Handles what waits in the thread's queue; false once the program is told to quit.
    bool HandleMessages();
    int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }

    HWND owner_;
    FileWork work_;
    HFONT font_;
    int dpi_;
    ProgressPace pace_;
    FileProgress progress_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastUpdate_;
    HWND box_ = nullptr;
    bool ownerDisabled_ = false;
    bool cancelled_ = false;
};
