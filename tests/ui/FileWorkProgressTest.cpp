#include "WindowFixture.h"

#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Loads and saves go one step a chunk, each a little slow, so a few hundred steps
// take long enough to bring up the progress dialog.
class SlowFileWork : public WindowFixture {
protected:
    SlowFileWork()
    {
        window->FilePace.chunkBytes = 1;
        window->FilePace.afterChunk = [this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            if (auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible())
                whileShown(*dialog);
        };
    }

    QString WriteSteps(const QByteArray& bytes) const
    {
        const QString name = folder.filePath(QStringLiteral("slow.r"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return name;
    }

    // A click on a grid cell as the window system delivers it.
    void ClickThroughTheWindowSystem(int column, int row)
    {
        const QPoint at = viewport()->mapTo(window.get(), CellCentre(column, row));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    }

    QTemporaryDir folder;
    // Runs after each chunk once the dialog shows.
    std::function<void(QProgressDialog&)> whileShown = [](QProgressDialog&) {};
};

} // namespace

TEST_F(SlowFileWork, LongLoadShowsProgressAndCancelPutsEverythingBack)
{
    window->ByteToStep(0x81, 1);
    window->ByteToStep(0x42, 2);
    // A row past the count, which a load of fewer steps would keep and this one overwrites.
    window->ByteToStep(0x24, 30);
    openName = WriteSteps(QByteArray(400, '\xFF'));
    // Those were edits, which the load may drop.
    answer = MessageBoxes::Answer::Yes;

    int shownChunks = 0;
    bool cancelOffered = false;
    whileShown = [&](QProgressDialog& dialog) {
        ++shownChunks;
        cancelOffered = dialog.findChild<QPushButton*>() != nullptr;
        // The window takes no input meanwhile.
        ClickThroughTheWindowSystem(3, 1);
        if (shownChunks == 3)
            Press(dialog.findChild<QPushButton*>());
    };
    Press(window->LoadBut);
    EXPECT_EQ(shownChunks, 3);
    EXPECT_TRUE(cancelOffered);
    EXPECT_EQ(window->Steps().RowCount(), 25);
    EXPECT_EQ(window->StepToByte(1), 0x81);
    EXPECT_EQ(window->StepToByte(2), 0x42);
    EXPECT_EQ(window->StepToByte(3), 0x00);
    EXPECT_EQ(window->StepToByte(30), 0x24);
    EXPECT_TRUE(warnings.empty());

    // Let through, the same load takes the file's steps.
    whileShown = [](QProgressDialog&) {};
    Press(window->LoadBut);
    EXPECT_EQ(window->Steps().RowCount(), 401);
    EXPECT_EQ(window->StepToByte(400), 0xFF);
}

TEST_F(SlowFileWork, LongSaveShowsProgressWithoutCancelWhileTheWindowTakesNoInput)
{
    saveName = folder.filePath(QStringLiteral("saved.r"));
    int shownChunks = 0;
    bool cancelOffered = false;
    whileShown = [&](QProgressDialog& dialog) {
        ++shownChunks;
        cancelOffered = cancelOffered || dialog.findChild<QPushButton*>() != nullptr;
        ClickThroughTheWindowSystem(1, 1);
    };
    // 300 steps, one a chunk: the dialog shows after about half a second.
    for (int i = 0; i < 276; ++i)
        Press(window->AddBut);
    Press(window->SaveBut);
    EXPECT_GT(shownChunks, 0);
    EXPECT_FALSE(cancelOffered);
    EXPECT_EQ(Cell(1, 1), "");
    QFile saved(saveName);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray(300, '\0'));
    EXPECT_TRUE(warnings.empty());
}

// A close during the work: Exit, as a screen reader presses it while the dialog shows,
// then the close box. The work stops at its next step, then the window closes as any
// close does, asking about the unsaved edits; Qt ends the program with its last window.
TEST_F(SlowFileWork, ClosingDuringALongLoadEndsTheLoadThenTheWindow)
{
    window->ByteToStep(0x81, 1);
    openName = WriteSteps(QByteArray(400, '\xFF'));
    answer = MessageBoxes::Answer::Yes;
    int shownChunks = 0;
    bool closedMeanwhile = false;
    whileShown = [&](QProgressDialog&) {
        if (++shownChunks == 2) {
            Press(window->ExitBut);
            window->close();
        }
        closedMeanwhile = closedMeanwhile || !window->isVisible();
    };
    Press(window->LoadBut);
    EXPECT_EQ(shownChunks, 2) << "the load stopped at the close";
    EXPECT_FALSE(closedMeanwhile) << "nothing closes while the work runs";
    EXPECT_EQ(window->StepToByte(1), 0x81) << "a load stopped part way changes nothing";
    EXPECT_EQ(questions.size(), 2u) << "the load's question, then the close's";
    EXPECT_FALSE(window->isVisible()) << "then the window closed";
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SlowFileWork, ClosingDuringALongSaveEndsTheSaveLeavingNoFileThenTheWindow)
{
    openName = WriteSteps(QByteArray(400, '\xFF'));
    window->LoadFile(openName.toStdString());
    window->ByteToStep(0x81, 1);
    saveName = folder.filePath(QStringLiteral("saved.r"));
    answer = MessageBoxes::Answer::Yes;
    int shownChunks = 0;
    whileShown = [&](QProgressDialog&) {
        if (++shownChunks == 2)
            window->close();
    };
    Press(window->SaveBut);
    EXPECT_EQ(shownChunks, 2) << "the save stopped at the close";
    EXPECT_FALSE(QFile::exists(saveName)) << "a save stopped part way leaves no file";
    EXPECT_EQ(questions.size(), 1u) << "the edits are unsaved: the close asks";
    EXPECT_FALSE(window->isVisible()) << "then the window closed";
    EXPECT_TRUE(warnings.empty());
}
