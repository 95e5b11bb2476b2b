/*
 * Checks the loudness strip beside the grid: when it is shown, where its rows lie and which of
 * them carry a bar. A song opener set in the fixture supplies generated tones, so the file names
 * given to AttachSong need no real files. Bars are judged by grabbing the strip as an image and
 * sampling one pixel in each row against BarColor(). The opener and the step interval must be in
 * place before a song is attached, because the expected rows follow from both.
 */
#include "WindowFixture.h"

#include "support/ToneSong.h"
#include "ui/LoudnessStripView.h"
#include "window/LoudnessStrip.h"

#include <QGroupBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

class SongWindow : public WindowFixture {
protected:
    SongWindow()
    {
        // At 100 ms a step, rows 1 to 10 hear the tone and rows 11 to 30 the silence after it.
        window->UseSongOpener([](const std::string&) { return ToneSong::Open({{1000, 0.5}, {2000, 0.0}}); });
        window->SpeedTrackBar->setValue(100);
    }

    LoudnessStripView& strip() const { return *window->Strip(); }

    // Where a row lies down the window, top and height, by the grid's cell and by the strip.
    std::pair<int, int> GridRow(int row) const
    {
        // The grid gives bounds in its viewport's coordinates and the strip in its own. Both are
        // mapped to the window, since otherwise the two tops could not be compared.
        const QRect cell = grid().CellBounds(1, row);
        return {viewport()->mapTo(window.get(), cell.topLeft()).y(), cell.height()};
    }
    std::pair<int, int> StripRow(int row) const
    {
        const QRect bounds = strip().RowBounds(row);
        return {strip().mapTo(window.get(), bounds.topLeft()).y(), bounds.height()};
    }
};

TEST_F(SongWindow, TheWindowWidensForTheStripOnlyWhileASongIsAttached)
{
    EXPECT_EQ(window->size(), QSize(TLightF::kClientWidth, TLightF::kClientHeight));
    EXPECT_FALSE(strip().isVisible());

    window->AttachSong(Player::Song{"tone.wav", 0ms}, false);
    EXPECT_EQ(window->width(), TLightF::kClientWidth + LoudnessStrip::kWindowGrowth);
    EXPECT_TRUE(strip().isVisible());
    // QRect::right() is the last pixel inside the button, so 1 is added to reach the first one
    // beyond it.
    EXPECT_EQ(strip().x(), window->RemBut->geometry().right() + 1 + LoudnessStrip::kGap) << "right of the side buttons";
    EXPECT_LE(strip().geometry().right(), window->ActionBox->contentsRect().right()) << "inside the steps' frame";
    EXPECT_EQ(strip().y(), window->Grid->y());
    EXPECT_EQ(strip().height(), window->Grid->height()) << "from the grid's top to its bottom";

    window->resize(window->width(), 413);
    EXPECT_EQ(strip().height(), window->Grid->height()) << "and grows with it";

    window->AttachSong(std::nullopt, false);
    // Detaching takes back only the width that was added; the height the user chose, 413, stays.
    EXPECT_EQ(window->size(), QSize(TLightF::kClientWidth, 413));
    EXPECT_FALSE(strip().isVisible());
    EXPECT_EQ(window->ActionBox->width(), 177) << "exactly as without a song";
}

TEST_F(SongWindow, TheStripsRowsLineUpWithTheGridsRowsAfterAScroll)
{
    window->AttachSong(Player::Song{"tone.wav", 0ms}, false);
    grid().ScrollTo(3);
    ASSERT_EQ(grid().TopRow(), 3);
    QApplication::processEvents();
    const QImage shown = strip().grab().toImage();
    const int last = grid().TopRow() + grid().StepRowsInView() - 1;
    // Without a silent row in view the loop would never compare a row that must have no bar.
    ASSERT_GT(last, 11) << "both the tone's rows and the silence's are in view";
    for (int row = grid().TopRow(); row <= last; ++row) {
        // bottom() is the last pixel of the cell and the viewport's last visible one is height() -
        // 1, so a bottom equal to the height is already cut off.
        if (grid().CellBounds(1, row).bottom() >= viewport()->height())
            break;  // a bottom row shown in part
        EXPECT_EQ(StripRow(row), GridRow(row)) << "row " << row;
        const QPoint inBar(3, strip().RowBounds(row).center().y());
        const bool loud = row <= 10;
        EXPECT_EQ(shown.pixelColor(inBar) == LoudnessStripView::BarColor(), loud) << "row " << row;
    }
    EXPECT_TRUE(strip().RowBounds(2).isEmpty()) << "scrolled out of view";
}

TEST_F(SongWindow, TheStripFollowsTheOffset)
{
    // A negative offset makes the song start later: 500 ms at 100 ms a step is 5 rows, so the tone
    // moves from rows 1 to 10 to rows 6 to 15.
    window->AttachSong(Player::Song{"tone.wav", -500ms}, false);
    QApplication::processEvents();
    const QImage shown = strip().grab().toImage();
    for (int row = 1; row <= 16; ++row) {
        const bool loud = row >= 6 && row <= 15;
        EXPECT_EQ(shown.pixelColor(3, strip().RowBounds(row).center().y()) == LoudnessStripView::BarColor(), loud) << "row " << row;
    }
}

TEST_F(SongWindow, ALongSongShowsProgressWhoseCancelLeavesTheSongAttachedAndItsStripSilent)
{
    window->UseSongOpener([](const std::string&) { return SlowToneSong::Open(5ms); });
    // With no delay the progress dialog may appear from the first chunk on, so the test does not
    // depend on how long reading takes.
    window->FilePace.showAfter = 0ms;
    QString label;
    bool cancelOffered = false;
    // Called while AttachSong is still reading, which is the only time the dialog can be seen and
    // pressed. The locals are captured by reference and are read once AttachSong has returned.
    window->FilePace.afterChunk = [&] {
        // Null until the dialog is up; a chunk that finds none returns, and a later one looks
        // again.
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        label = dialog->labelText();
        auto* cancel = dialog->findChild<QPushButton*>();
        cancelOffered = cancel != nullptr;
        if (cancel)
            Press(cancel);
    };
    window->AttachSong(Player::Song{"long.flac", 0ms}, false);
    EXPECT_EQ(label, QStringLiteral("Reading the song..."));
    EXPECT_TRUE(cancelOffered);
    EXPECT_TRUE(strip().isVisible()) << "the song stays attached";
    QApplication::processEvents();
    const QImage shown = strip().grab().toImage();
    for (int row = 1; row <= 10; ++row)
        EXPECT_NE(shown.pixelColor(3, strip().RowBounds(row).center().y()), LoudnessStripView::BarColor()) << "row " << row;
}

} // namespace
