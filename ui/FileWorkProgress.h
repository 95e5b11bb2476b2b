#pragma once
// The progress of one long load or save: Qt's modal progress dialog, which shows
// itself only once the work has taken about half a second, so short work shows
// nothing but the busy cursor. While it shows, input to the window is excluded;
// a load offers Cancel.

#include "patterns/FileProgress.h"

#include <QProgressDialog>

#include <chrono>
#include <cstddef>
#include <functional>

// How file work is paced: the program reads and writes in large chunks at full
// speed; tests shrink the chunks and slow each one down so a small file shows progress.
struct FileWorkPace {
    std::size_t chunkBytes = FileProgress::kDefaultChunkBytes;
    // Runs after each chunk, before the dialog is updated.
    std::function<void()> afterChunk;
};

class FileWorkProgress {
public:
    static constexpr std::chrono::milliseconds kShowAfter{500};

    enum class Work { Load, Save };

    FileWorkProgress(QWidget* parent, Work work, const FileWorkPace& pace);
    ~FileWorkProgress();
    FileWorkProgress(const FileWorkProgress&) = delete;
    FileWorkProgress& operator=(const FileWorkProgress&) = delete;

    // What the pattern file code reports to; valid while this object lives.
    const FileProgress& Progress() const { return progress_; }

private:
    bool Advanced(std::int64_t done, std::int64_t total);

    QProgressDialog dialog_;
    FileProgress progress_;
    std::function<void()> afterChunk_;
    // The busy cursor shows until the dialog does, whose Cancel wants the plain pointer.
    bool busyCursor_ = true;
};
