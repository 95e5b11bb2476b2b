#include "ui/FileWorkProgress.h"

#include <QApplication>

#include <algorithm>
#include <climits>

FileWorkProgress::FileWorkProgress(QWidget* parent, Work work, const FileWorkPace& pace)
    : dialog_(parent)
    , afterChunk_(pace.afterChunk)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setMinimumDuration(static_cast<int>(kShowAfter.count()));
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    if (work == Work::Load) {
        dialog_.setLabelText(QProgressDialog::tr("Loading steps..."));
    } else {
        dialog_.setLabelText(QProgressDialog::tr("Saving steps..."));
        // A save cannot stop half way without leaving either file behind it; it is short enough to wait for.
        dialog_.setCancelButton(nullptr);
    }
    // The clock starts now, so the dialog knows when half a second has gone.
    dialog_.setValue(0);
    progress_.chunkBytes = pace.chunkBytes;
    progress_.advanced = [this](std::int64_t done, std::int64_t total) { return Advanced(done, total); };
}

FileWorkProgress::~FileWorkProgress()
{
    if (busyCursor_)
        QApplication::restoreOverrideCursor();
}

bool FileWorkProgress::Advanced(std::int64_t done, std::int64_t total)
{
    if (afterChunk_)
        afterChunk_();
    // A sequence has at most INT_MAX - 1 steps, so the counts fit the dialog's range as they are.
    dialog_.setMaximum(static_cast<int>(std::min<std::int64_t>(total, INT_MAX)));
    // Once shown, the dialog handles events here, Cancel among them.
    dialog_.setValue(static_cast<int>(std::min<std::int64_t>(done, INT_MAX)));
    if (busyCursor_ && dialog_.isVisible()) {
        QApplication::restoreOverrideCursor();
        busyCursor_ = false;
    }
    return !dialog_.wasCanceled();
}
