#include "ui/FileWorkProgress.h"

#include "window/WindowTexts.h"

#include <QApplication>

#include <algorithm>

namespace {

// The dialog is made half way to when it may show, so Qt still decides when it does.
constexpr int kMakeDialogAt = 2;
// Updating the dialog repaints it and handles events; once a frame is enough to look
// smooth and to answer Cancel, and costs a long load almost nothing.
constexpr std::chrono::milliseconds kUpdateEvery{16};

} // namespace

FileWorkProgress::FileWorkProgress(QWidget* parent, Work work, const FileWorkPace& pace)
    : parent_(parent)
    , work_(work)
    , showAfter_(pace.showAfter)
    , afterChunk_(pace.afterChunk)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    progress_.chunkBytes = pace.chunkBytes;
    progress_.advanced = [this](std::int64_t done, std::int64_t total) { return Advanced(done, total); };
}

FileWorkProgress::~FileWorkProgress()
{
    if (busyCursor_)
        QApplication::restoreOverrideCursor();
}

void FileWorkProgress::CreateDialog(Clock::duration elapsed)
{
    dialog_ = std::make_unique<QProgressDialog>(parent_);
    dialog_->setWindowModality(Qt::ApplicationModal);
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(showAfter_ - elapsed);
    dialog_->setMinimumDuration(static_cast<int>(std::max<std::chrono::milliseconds::rep>(remaining.count(), 0)));
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    const std::string_view label = ProgressText(work_);
    dialog_->setLabelText(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
    if (!OffersCancel(work_))
        dialog_->setCancelButton(nullptr);
    // Its clock starts here.
    dialog_->setValue(0);
}

bool FileWorkProgress::Advanced(std::int64_t done, std::int64_t total)
{
    if (afterChunk_)
        afterChunk_();
    const Clock::time_point now = Clock::now();
    if (!dialog_) {
        if (now - start_ < showAfter_ / kMakeDialogAt)
            return true;
        CreateDialog(now - start_);
    } else if (now - lastUpdate_ < kUpdateEvery) {
        return !dialog_->wasCanceled();
    }
    lastUpdate_ = now;
    const BarProgress bar = ProgressInBar(done, total);
    dialog_->setMaximum(bar.total);
    // Once shown, the dialog handles events here, Cancel among them.
    dialog_->setValue(bar.done);
    if (busyCursor_ && dialog_->isVisible()) {
        QApplication::restoreOverrideCursor();
        busyCursor_ = false;
    }
    return !dialog_->wasCanceled();
}
