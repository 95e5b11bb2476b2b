#pragma once
// The progress of one long load, save or reading of a song: Qt's modal progress dialog,
// which shows itself once the work has taken about half a second, so short work shows
// nothing but the busy cursor. While it shows, input to the window is excluded; a load
// and a song offer Cancel.

#include "patterns/FileProgress.h"
#include "window/WindowView.h"

#include <QProgressDialog>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// How file work is paced: the program reads and writes in large chunks at full
// speed; tests shrink the chunks and slow each one down so a small file shows progress.
struct FileWorkPace {
    // When the dialog shows (its minimum duration), counted from the start of the work.
    static constexpr std::chrono::milliseconds kShowAfter{500};

    std::size_t chunkBytes = FileProgress::kDefaultChunkBytes;
    std::chrono::milliseconds showAfter = kShowAfter;
    // Runs after each chunk, before the dialog is updated.
    std::function<void()> afterChunk;
};

class FileWorkProgress final : public WorkProgress {
public:
    using Clock = std::chrono::steady_clock;

    using Work = FileWork;

    FileWorkProgress(QWidget* parent, Work work, const FileWorkPace& pace);
    ~FileWorkProgress() override;
    FileWorkProgress(const FileWorkProgress&) = delete;
    FileWorkProgress& operator=(const FileWorkProgress&) = delete;

    // What the pattern file code reports to; valid while this object lives.
    const FileProgress& Progress() const override { return progress_; }

private:
    bool Advanced(std::int64_t done, std::int64_t total);
    void CreateDialog(Clock::duration elapsed);

    QWidget* parent_;
    Work work_;
    std::chrono::milliseconds showAfter_;
    FileProgress progress_;
    std::function<void()> afterChunk_;
    Clock::time_point start_ = Clock::now();
    // Made only for work that runs long enough to need it, so short work pays nothing for it.
    std::unique_ptr<QProgressDialog> dialog_;
    Clock::time_point lastUpdate_;
    // The busy cursor shows until the dialog does, whose Cancel wants the plain pointer.
    bool busyCursor_ = true;
};
