/*
 * Drives a whole TLightF window through mouse, key and close events and checks what comes out:
 * cell texts, step bytes, lamp colours, painted pixels, messages and the bytes that reach a
 * recording port. State is shared through the fixture: a test sets answer, openName, saveName or
 * portInUse before the action that needs it, then reads questions, warnings, informed, beeps or
 * port. Playback runs on a thread of its own, so tests step it by hand with Tick, or with
 * timer->Fire followed by a wait on StepsPlayed. Helpers at the top read files, lamps, grid pixels
 * and standard error, and HangingPort adds a device that blocks in its first write.
 */
#include "WindowFixture.h"

#include "core/Version.h"
#include "support/BlockingPort.h"
#include "playback/PortAdvice.h"
#include "ui/StatusLamp.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// A file that cannot be opened yields the text <missing>, so a byte comparison fails visibly
// instead of taking it for an empty file.
QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Compares the whole caption, because "Dot" is also the start of "Dot-back". Without a match the
// result is nullptr, and callers use it at once, so pass a caption that exists.
QRadioButton* ExampleButton(TLightF& window, const QString& name)
{
    for (auto* radio : window.ExRadioGr->findChildren<QRadioButton*>()) {
        if (radio->text() == name)
            return radio;
    }
    return nullptr;
}

// Asks each lamp for the colour it holds, in the order of Lamps(). LampPixels reads the same lamps
// from the painted window, and comparing the two shows that a colour change was also drawn.
std::vector<QColor> LampColours(const TLightF& window)
{
    std::vector<QColor> colours;
    for (const StatusLamp* lamp : window.Lamps())
        colours.push_back(lamp->Color());
    return colours;
}

// The colours the lamps actually show, at their centres, as painted into the window.
std::vector<QColor> LampPixels(TLightF& window)
{
    // Grabbing the window renders its child widgets too. mapTo then turns each lamp's centre into
    // window coordinates, which serve directly as pixel indexes; that fits a device pixel ratio of
    // 1.
    const QImage image = window.grab().toImage();
    std::vector<QColor> colours;
    for (const StatusLamp* lamp : window.Lamps())
        colours.push_back(image.pixelColor(lamp->mapTo(&window, lamp->rect().center())));
    return colours;
}

// Which step rows of the visible grid carry the red bar, by the pixels actually drawn.
std::vector<int> RowsStruckThrough(StringGrid& grid, int firstRow, int lastRow)
{
    // The viewport is grabbed rather than the grid, so that the image has the same origin as the
    // rectangles from CellBounds.
    const QImage image = grid.viewport()->grab().toImage();
    std::vector<int> rows;
    for (int row = firstRow; row <= lastRow; ++row) {
        const QRect cell = grid.CellBounds(1, row);
        // An empty rectangle has no pixel to sample, so such a row counts as not struck through.
        if (cell.isEmpty())
            continue;
        // Samples two pixels, one above the other, just inside the left edge of column 1. Both
        // must be pure red, so a one-pixel line or a blended shade does not count as the bar.
        if (image.pixelColor(cell.left() + 1, cell.top() + 4) == QColor(Qt::red) && image.pixelColor(cell.left() + 1, cell.top() + 5) == QColor(Qt::red))
            rows.push_back(row);
    }
    return rows;
}

// What the program writes to its standard error while this lives.
class StandardErrorCapture {
public:
    // Works on the descriptor and not on a stream object, so it catches output from libraries as
    // well. The original descriptor is duplicated in the initialiser list, before dup2 in the body
    // replaces it.
    StandardErrorCapture()
        : file_(std::tmpfile())
        , saved_(::dup(STDERR_FILENO))
    {
        // Pushes out text buffered earlier while the descriptor still leads to the old target;
        // otherwise it would land in the capture.
        std::fflush(stderr);
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~StandardErrorCapture()
    {
        // Flushing comes first, so that the last captured text goes to the temporary file and not
        // to the restored standard error.
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        // Closing a file made by tmpfile also deletes it.
        std::fclose(file_);
    }
    // A copy would restore and close the same descriptors a second time.
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Returns all that was captured since construction, not just what is new since the last call,
    // so callers compare against the running total.
    std::string Text() const
    {
        // Text still in the stderr buffer is not in the file yet.
        std::fflush(stderr);
        std::string text;
        char buffer[512];
        std::size_t got = 0;
        // After dup2 standard error shares this file's offset, so rewinding moves the place of the
        // next write as well. The loop below reads to the end and thereby puts it back, so later
        // output is appended. Rewinding also clears the end-of-file mark of an earlier call.
        std::rewind(file_);
        while ((got = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
            text.append(buffer, got);
        return text;
    }

private:
    // Owned by this object and closed in the destructor.
    std::FILE* file_;
    // The duplicate of the original standard error, kept open so the destructor can put it back.
    int saved_;
};

} // namespace

TEST_F(WindowFixture, StartsReadyToPlayTwentyFourEmptySteps)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ravelon v%1  -  Ravelon authors  (ravelon@example.org)").arg(QString::fromUtf8(kVersion)));
    EXPECT_EQ(window->size(), QSize(337, 313));
    EXPECT_EQ(window->LPTBox->currentText(), QStringLiteral("LPT1"));
    // Hints show as soon as the pointer rests on a control.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 1);
    EXPECT_EQ(window->TimeLabel->text(), QStringLiteral("100"));
    EXPECT_EQ(window->ONOFFBut->text(), QStringLiteral("ON"));
    // Row 0 is the header, so 24 steps make 25 rows. The same offset of one applies to the row
    // counts in the other tests.
    EXPECT_EQ(window->Steps().RowCount(), 25);
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(Cell(c, 0), std::to_string(c));
    for (int r = 1; r <= 24; ++r)
        EXPECT_EQ(Cell(0, r), std::to_string(r));
    // Row 25 lies just past the last row, and reading it gives an empty text.
    EXPECT_EQ(Cell(0, 25), "");
    for (auto* radio : window->ExRadioGr->findChildren<QRadioButton*>())
        EXPECT_FALSE(radio->isChecked()) << radio->text().toStdString();
    EXPECT_EQ(LampColours(*window), std::vector<QColor>(8, StatusLamp::kOff));
    // The lamps stand left to right in channel order.
    for (std::size_t i = 1; i < window->Lamps().size(); ++i)
        EXPECT_GT(window->Lamps()[i]->x(), window->Lamps()[i - 1]->x());
}

// The left button toggles one cell, the right button inverts a step's row and the middle button
// inverts a channel's column. Column c stands for bit c - 1 of the step byte.
TEST_F(WindowFixture, EachMouseButtonEditsItsShareOfTheGrid)
{
    Click(3, 5);
    EXPECT_EQ(Cell(3, 5), "X");
    Click(3, 5);
    EXPECT_EQ(Cell(3, 5), "");

    Click(1, 7);
    Click(2, 7);
    Click(5, 7, Qt::RightButton);
    // Columns 1 and 2 were marked, giving 0b00000011; the right click inverts the row to
    // 0b11111100. Column 5 only says where the press fell, and its bit flips like the others.
    EXPECT_EQ(window->StepToByte(7), 0b11111100);

    Click(4, 2, Qt::MiddleButton);
    // Column 4 is bit 3. Step 7 had it set by the inversion above, so it loses the mark while the
    // empty steps gain one.
    for (int r = 1; r <= 24; ++r)
        EXPECT_EQ(window->StepToByte(r) & 0b1000, r == 7 ? 0 : 0b1000) << r;
    EXPECT_EQ(window->StepToByte(7), 0b11110100);

    // A double click is a click and then a double-click event: two presses, two toggles,
    // and the second leaves the selection where the first put it.
    Click(6, 9);
    EXPECT_EQ(Cell(6, 9), "X");
    // Together with the click before it this makes one double click: the first press marked the
    // cell and this event clears it again.
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, CellCentre(6, 9));
    EXPECT_EQ(Cell(6, 9), "");
    Click(6, 10);
    // Aimed at a different cell from the click before, so that a selection which followed the
    // second press would show. The cell under the event is toggled all the same.
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, CellCentre(7, 11));
    EXPECT_EQ(grid().Selection(), (CellRect{6, 10, 6, 10}));
    EXPECT_EQ(Cell(7, 11), "X");

    // Header presses change nothing.
    std::vector<std::uint8_t> before;
    // Takes the bytes as they stand after the edits above, since the grid is far from empty here
    // and a stray inversion would show in some step.
    for (int r = 1; r <= 24; ++r)
        before.push_back(window->StepToByte(r));
    for (auto button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        Click(0, 3, button);
        Click(3, 0, button);
    }
    for (int r = 1; r <= 24; ++r)
        EXPECT_EQ(window->StepToByte(r), before[static_cast<std::size_t>(r - 1)]);
}

TEST_F(WindowFixture, InvertAndFillWorkOnTheDraggedSelection)
{
    Click(3, 4);
    // The press that starts the drag toggles its own cell, as every left press does.
    Drag(2, 3, 4, 6);
    // A CellRect lists left column, top row, right column and bottom row.
    EXPECT_EQ(grid().Selection(), (CellRect{2, 3, 4, 6}));
    Press(window->FillBut);
    int marked = 0;
    for (int r = 1; r <= 24; ++r) {
        for (int c = 1; c <= 8; ++c) {
            const bool inside = c >= 2 && c <= 4 && r >= 3 && r <= 6;
            // Two cells are marked before the button is pressed: (3,4) by the click and (2,3) by
            // the press that began the drag. Inverting the selection clears them.
            const bool markedBefore = (c == 3 && r == 4) || (c == 2 && r == 3);
            EXPECT_EQ(Cell(c, r), inside && !markedBefore ? "X" : "") << c << "," << r;
            marked += Cell(c, r) == "X";
        }
    }
    // The selection spans 3 columns and 4 rows, 12 cells; less the 2 that were marked leaves 10.
    EXPECT_EQ(marked, 10);

    Click(7, 20, Qt::LeftButton);  // moves the selection and toggles the cell on
    Click(8, 21, Qt::LeftButton, Qt::ShiftModifier);
    // A press with Shift keeps the corner set by the previous click and stretches the selection to
    // the new cell.
    EXPECT_EQ(grid().Selection(), (CellRect{7, 20, 8, 21}));
    // Unlike FillBut this button sets marks instead of inverting them: (7,20) was already on and
    // stays on. Columns 7 and 8 are bits 6 and 7, hence 0b11000000 in both rows.
    Press(window->FillBut2);
    for (int r : {20, 21})
        EXPECT_EQ(window->StepToByte(r), 0b11000000);
}

TEST_F(WindowFixture, StepsAreAddedAndRemovedDownToOneWithABeep)
{
    // Marks column 2 of the last step, so the test can tell whether removing a row and adding it
    // again keeps its content.
    window->ByteToStep(0x02, 24);
    Press(window->RemBut);
    EXPECT_EQ(window->Steps().RowCount(), 24);
    Press(window->AddBut);
    EXPECT_EQ(window->Steps().RowCount(), 25);
    EXPECT_EQ(Cell(2, 24), "X");
    EXPECT_EQ(Cell(0, 24), "24");

    QTest::mouseMove(viewport(), CellCentre(2, 2));
    // The hint counts steps, not rows, so 25 rows read as 24 time lines.
    EXPECT_EQ(grid().toolTip(), QStringLiteral("Col: 2,  Row: 2\n24 time lines"));
    Press(window->AddBut);
    QTest::mouseMove(viewport(), CellCentre(1, 1));
    EXPECT_EQ(grid().toolTip(), QStringLiteral("Col: 1,  Row: 1\n25 time lines"));
    QTest::mouseMove(viewport(), CellCentre(0, 1));
    EXPECT_EQ(grid().toolTip(), QStringLiteral("Col: 0,  Row: 1\n25 time lines"));

    // There are 26 rows by now; 24 removals leave the header and a single step, still without a
    // beep.
    for (int i = 0; i < 24; ++i)
        Press(window->RemBut);
    EXPECT_EQ(window->Steps().RowCount(), 2);
    EXPECT_EQ(beeps, 0);
    // The last step cannot be removed: the press beeps and the row count stays at 2.
    Press(window->RemBut);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(window->Steps().RowCount(), 2);
}

TEST_F(WindowFixture, AnExampleRefusedForUnsavedEditsLeavesTheChoiceAsItWas)
{
    QRadioButton* dot = ExampleButton(*window, QStringLiteral("Dot"));
    QRadioButton* line = ExampleButton(*window, QStringLiteral("Line"));
    // Makes an edit, since the question about unsaved changes comes up only when there is
    // something to lose.
    window->GridMouseDown(Qt::LeftButton, 1, 1);
    line->click();
    EXPECT_EQ(questions, std::vector<QString>{"Discard unsaved changes?"});
    EXPECT_FALSE(line->isChecked()) << "no example was chosen before";
    EXPECT_EQ(window->Steps().RowCount(), 25);

    // The edit was kept by the refusal above, so choosing Dot asks again, and this time the steps
    // may go.
    answer = MessageBoxes::Answer::Yes;
    dot->click();
    EXPECT_TRUE(dot->isChecked());
    // A fresh edit on top of Dot makes the next choice ask once more.
    window->GridMouseDown(Qt::LeftButton, 1, 1);
    answer = MessageBoxes::Answer::No;
    line->click();
    EXPECT_TRUE(dot->isChecked()) << "back to the example the steps come from";
    EXPECT_FALSE(line->isChecked());
    // Dot has 8 steps, so with the header the grid still has the 9 rows it had before the refused
    // choice.
    EXPECT_EQ(window->Steps().RowCount(), 9);

    // A file loaded: no example is checked, so the one before can be taken again.
    answer = MessageBoxes::Answer::Yes;
    // The edit made on Dot is still unsaved, which is why the answer is set to Yes before loading.
    window->LoadFile(QFile::encodeName(QStringLiteral(RAVELON_EXAMPLES "/scanner.r")).toStdString());
    EXPECT_FALSE(dot->isChecked());
    EXPECT_EQ(window->ChosenExample(), -1);
    dot->click();
    EXPECT_TRUE(dot->isChecked());
    EXPECT_EQ(window->Steps().RowCount(), 9);
}

TEST_F(WindowFixture, AnExampleSavedGivesItsBytesInAPatternFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ExampleButton(*window, QStringLiteral("Dot"))->click();
    EXPECT_EQ(window->Steps().RowCount(), 9);
    // The name is given with a different extension on purpose: saving replaces it, so song.txt
    // becomes song.r and no song.txt appears.
    saveName = folder.filePath(QStringLiteral("song.txt"));
    Press(window->SaveBut);
    // The file holds one byte for each step and nothing else. Dot marks channel r in step r, which
    // gives 0x01, 0x02, 0x04 and so on up to 0x80.
    EXPECT_EQ(ReadFile(folder.filePath(QStringLiteral("song.r"))), QByteArray::fromHex("0102040810204080"));
    EXPECT_FALSE(QFile::exists(saveName));
    EXPECT_TRUE(warnings.empty());

    // Loading it back after another example restores the steps.
    ExampleButton(*window, QStringLiteral("All"))->click();
    // 255 steps and the header.
    EXPECT_EQ(window->Steps().RowCount(), 256);
    openName = folder.filePath(QStringLiteral("song.r"));
    Press(window->LoadBut);
    EXPECT_EQ(window->Steps().RowCount(), 9);
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(window->StepToByte(r), 1 << (r - 1));

    // A failed save says which file and why; so does a refused empty file.
    saveName = folder.filePath(QStringLiteral("song.r/inside"));
    Press(window->SaveBut);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("inside.r"))) << warnings[0].toStdString();
    QFile empty(folder.filePath(QStringLiteral("empty.r")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    openName = empty.fileName();
    Press(window->LoadBut);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[1], openName + QStringLiteral("\nis empty: it has no steps to load."));
    // The refused load left the steps from song.r in place.
    EXPECT_EQ(window->Steps().RowCount(), 9);
}

TEST_F(WindowFixture, EveryLoadThatFailsSaysWhichFileAndWhy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pipe = folder.filePath(QStringLiteral("pipe.r"));
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. A load
    // that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    // A recognisable byte in the last step; it must survive each failed load below.
    window->ByteToStep(0x81, 24);
    // The step just written is an edit: each load may drop it.
    answer = MessageBoxes::Answer::Yes;
    struct Case {
        QString name;
        QString why;
    };
    const Case cases[] = {
        {folder.filePath(QStringLiteral("missing.r")), QString::fromLocal8Bit(std::strerror(ENOENT))},
        {folder.path(), QString::fromLocal8Bit(std::strerror(EISDIR))},
        {pipe, QStringLiteral("device or a pipe")},
        {QStringLiteral("/dev/zero"), QStringLiteral("device or a pipe")},
        // Its length says 0, yet the system makes its content as it is read.
        {QStringLiteral("/proc/cpuinfo"), QStringLiteral("not a file")},
    };
    for (const auto& [name, why] : cases) {
        // Cleared for each case, so that exactly one warning has to come from this load.
        warnings.clear();
        openName = name;
        Press(window->LoadBut);
        ASSERT_EQ(warnings.size(), 1u) << name.toStdString();
        EXPECT_TRUE(warnings[0].contains(name) && warnings[0].contains(why)) << warnings[0].toStdString();
        EXPECT_EQ(window->Steps().RowCount(), 25);
        EXPECT_EQ(window->StepToByte(24), 0x81);
    }
}

TEST_F(WindowFixture, PlayingSendsEachStepToThePortLampsAndGrid)
{
    window->ByteToStep(0x81, 1);
    window->ByteToStep(0x02, 2);
    window->ByteToStep(0xFF, 3);
    // Index 0 is LPT1, so index 1 selects LPT2, seen below as ParallelAddress{2}.
    window->LPTBox->setCurrentIndex(1);
    Press(window->ONOFFBut);
    EXPECT_EQ(window->ONOFFBut->text(), QStringLiteral("OFF"));
    // While playing, the port and the controls that replace the steps or change their number are
    // locked. Marking cells, saving and changing the speed stay possible.
    for (QWidget* off : std::initializer_list<QWidget*>{window->LPTBox, window->AddBut, window->RemBut, window->LoadBut, window->ExRadioGr, window->MusicBut})
        EXPECT_FALSE(off->isEnabled());
    for (QWidget* on : std::initializer_list<QWidget*>{window->SaveBut, window->FillBut, window->FillBut2, window->Grid, window->SpeedTrackBar})
        EXPECT_TRUE(on->isEnabled());
    EXPECT_EQ(openedPorts, std::vector<PortAddress>{ParallelAddress{2}});
    // Starting opens the port but writes nothing; the first byte goes out with the first tick.
    EXPECT_EQ(port->Count(), 0u);

    Tick();
    EXPECT_EQ(port->Bytes(), std::vector<std::uint8_t>{0x81});
    const QColor on = StatusLamp::kOn;
    const QColor off = StatusLamp::kOff;
    // 0x81 has bits 0 and 7 set, so the first and last lamps are lit.
    EXPECT_EQ(LampColours(*window), (std::vector<QColor>{on, off, off, off, off, off, off, on}));
    EXPECT_EQ(LampPixels(*window), LampColours(*window));
    EXPECT_EQ(RowsStruckThrough(grid(), 1, 20), std::vector<int>{1});

    // A mark made while playing goes out when its step comes round.
    Click(5, 2);
    Tick();
    // The step held 0x02; marking column 5 adds bit 4, 0x10, which makes 0x12.
    EXPECT_EQ(port->Bytes().back(), 0x12);
    EXPECT_EQ(RowsStruckThrough(grid(), 1, 20), std::vector<int>{2});

    // A step the window has not caught up with yet is shown when playing stops,
    // so the lamps keep the last byte actually played; the bar goes.
    timer->Fire();
    // The step is played on another thread, so the test has to wait for the count before it
    // presses OFF.
    ASSERT_TRUE(Eventually([&] { return window->Timer->StepsPlayed() == 3; }));
    Press(window->ONOFFBut);
    EXPECT_EQ(window->ONOFFBut->text(), QStringLiteral("ON"));
    // Stopping goes back to the first step, while the lamps keep 0xFF from step 3.
    EXPECT_EQ(window->CurrentStep(), 1);
    EXPECT_EQ(LampColours(*window), std::vector<QColor>(8, on));
    EXPECT_EQ(LampPixels(*window), LampColours(*window));
    EXPECT_TRUE(RowsStruckThrough(grid(), 1, 20).empty());
    EXPECT_TRUE(window->LPTBox->isEnabled());
    EXPECT_TRUE(window->ExRadioGr->isEnabled());
    // Timer events that arrive after OFF must not reach the port, so the count stays at the 3
    // bytes played.
    timer->Fire();
    Tick();
    EXPECT_EQ(port->Count(), 3u) << "nothing is played after OFF";
    EXPECT_EQ(LampColours(*window), std::vector<QColor>(8, on));
}

TEST_F(WindowFixture, AFailingPortSaysWhyOnceInTheWindowAndOnTheTerminalWhilePlaybackGoesOn)
{
    // The program's own lines; the offscreen platform has remarks of its own on resizing.
    const auto told = [](const std::string& text) {
        std::string lines;
        for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\n', start);
            // The prefix is 9 characters long. Adding 1 to the length keeps the newline, so the
            // result can be compared with whole lines.
            if (text.compare(start, 9, "ravelon: ") == 0)
                lines += text.substr(start, end - start + 1);
        }
        return lines;
    };
    // Kept from before the failure, because the reason is added on a line below the usual hint and
    // does not replace it.
    const QString plainHint = window->LPTBox->toolTip();
    const std::string reason = "LPT1 (/dev/recorded): " + PortAdvice(ParallelAddress{1}, "/dev/recorded", EACCES);
    const StandardErrorCapture standardError;
    const QRect statusBox = window->StatusBox->geometry();
    const int height = window->height();
    // Step 1 lights the first lamp and the steps after it are empty. The lamp going dark later
    // proves that a failed write still moves the display on.
    window->ByteToStep(0x81, 1);
    Press(window->ONOFFBut);
    Tick();
    EXPECT_EQ(standardError.Text(), "") << "a working port says nothing";
    EXPECT_FALSE(window->PortProblem()->isVisible());

    // Sets the result of the writes that follow; the one before it succeeded.
    port->Answer(PortState::Unavailable, EACCES);
    Tick();
    Tick();
    const std::string line = "ravelon: " + reason + "\n";
    EXPECT_EQ(told(standardError.Text()), line) << "one line, however many steps fail";
    EXPECT_EQ(window->LPTBox->toolTip(), plainHint + "\n" + QString::fromStdString(reason));
    // One successful write and two failed ones: the recording port counts attempts.
    EXPECT_EQ(port->Count(), 3u) << "playback goes on";
    EXPECT_EQ(LampColours(*window)[0], StatusLamp::kOff) << "the lamps show the step played, port or no port";
    // The same words in the window, under the lamps, where a screen reader finds them too.
    QLabel* problem = window->PortProblem();
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->text(), QString::fromStdString(reason));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(problem)->text(QAccessible::Description), QString::fromStdString(reason));
    EXPECT_EQ(window->StatusBox->geometry(), statusBox) << "the controls stay where they were";
    // The line sits below the lowest control, and the window has grown to hold it instead of
    // moving the controls.
    EXPECT_GE(problem->geometry().top(), window->ExitBut->geometry().bottom());
    EXPECT_LE(problem->geometry().bottom(), window->height());
    // The text wraps, so the height it needs depends on the width it was given.
    EXPECT_GE(problem->height(), problem->heightForWidth(problem->width())) << "every word shows";

    // A port that works again keeps the line a while (the window model's tests time it):
    // the window does not jump for a port that fails now and then.
    const int shownHeight = window->height();
    port->Answer(PortState::Written);
    Tick();
    port->Answer(PortState::Unavailable, EACCES);
    Tick();
    // The capture holds the output since the start of the test, so equality with a single line
    // means nothing was added by the second failure.
    EXPECT_EQ(told(standardError.Text()), line) << "failing anew for the same reason within the minute: the window says it, the terminal has it";
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(window->height(), shownHeight);
    // Another reason, the next time it fails, takes the same room.
    port->Answer(PortState::Written);
    Tick();
    port->Answer(PortState::Unavailable, EBUSY);
    Tick();
    const std::string busy = "LPT1 (/dev/recorded): " + PortAdvice(ParallelAddress{1}, "/dev/recorded", EBUSY);
    EXPECT_EQ(problem->text(), QString::fromStdString(busy)) << "the latest reason, in place";
    EXPECT_EQ(window->LPTBox->toolTip(), plainHint + "\n" + QString::fromStdString(busy));
    EXPECT_EQ(window->height(), shownHeight);

    Press(window->ONOFFBut);
    EXPECT_TRUE(problem->isVisible()) << "still there to read after OFF";
    window->LPTBox->setCurrentIndex(1);
    EXPECT_FALSE(problem->isVisible()) << "another port chosen: the old port's line goes at once";
    // Once the line is gone the window shrinks back to the height it had before playing.
    EXPECT_EQ(window->height(), height);
}

TEST_F(WindowFixture, TheGridFollowsPlaybackAndWrapsToTheTop)
{
    ExampleButton(*window, QStringLiteral("All"))->click();
    Press(window->ONOFFBut);
    Tick();
    EXPECT_EQ(grid().TopRow(), 1);
    for (int tick = 2; tick <= 5; ++tick)
        Tick();
    // The step being played becomes the top row, so after five ticks row 5 is on top.
    EXPECT_EQ(grid().TopRow(), 5);
    // Steps the window did not see one by one move it just as far.
    for (std::uint64_t step = 6; step <= 9; ++step) {
        // Fires the timer without letting the window refresh, and waits for each step before
        // firing the next so that the steps are counted one at a time.
        timer->Fire();
        ASSERT_TRUE(Eventually([&] { return window->Timer->StepsPlayed() == step; }));
    }
    // A single refresh catches up with the four steps 6 to 9: row 9 goes to the top and step 10 is
    // next.
    window->TimerTimer();
    EXPECT_EQ(grid().TopRow(), 9);
    EXPECT_EQ(window->CurrentStep(), 10);
    for (int tick = 10; tick <= 254; ++tick)
        Tick();
    // Just a lower bound here, near the end of the grid, where the top row need not be the step
    // played.
    EXPECT_GT(grid().TopRow(), 200);
    // Tick 255 plays the last step, after which both the view and the next step return to 1.
    Tick();
    EXPECT_EQ(grid().TopRow(), 1);
    EXPECT_EQ(window->CurrentStep(), 1);
    EXPECT_EQ(port->Count(), 255u);
}

namespace {

// Plays to a port whose first write hangs in the device.
struct HangingPort : WindowFixture {
    // Returns once the playback thread is inside the blocked write. The port has to be put in
    // portInUse before the press, because it is opened when playback starts.
    void PlayUntilTheDeviceHangs()
    {
        portInUse = stuck;
        Press(window->ONOFFBut);
        timer->Fire();
        ASSERT_TRUE(stuck->WaitUntilHeld());
    }

    // Shared with the playback thread, so its use count shows when the thread has let go.
    std::shared_ptr<BlockingPort> stuck = std::make_shared<BlockingPort>();
};

} // namespace

TEST_F(HangingPort, TheWindowStaysFreeAndTheNextStartWaitsForTheDevice)
{
    PlayUntilTheDeviceHangs();
    // Stopping, and starting again, answer at once although the device does not.
    Press(window->ONOFFBut);
    EXPECT_EQ(window->ONOFFBut->text(), QStringLiteral("ON"));
    Press(window->ONOFFBut);
    // Stopping does not wait for the thread, so the old run is still inside the write. The second
    // press is refused with a beep and the button springs back.
    EXPECT_EQ(beeps, 1) << "the held-up run must finish before another starts";
    EXPECT_FALSE(window->ONOFFBut->isChecked());
    EXPECT_FALSE(window->Timer->IsRunning());
    EXPECT_TRUE(window->AddBut->isEnabled());
    // Editing goes on meanwhile.
    Press(window->AddBut);
    EXPECT_EQ(window->Steps().RowCount(), 26);

    stuck->Release();
    // Releasing the device lets the thread end in its own time; a new start is accepted only after
    // that.
    ASSERT_TRUE(Eventually([&] { return window->Timer->LastRunFinished(); }));
    // With no port set here the next start plays to the usual recording port, which then receives
    // its first byte.
    portInUse.reset();
    Press(window->ONOFFBut);
    EXPECT_TRUE(window->Timer->IsRunning());
    Tick();
    EXPECT_EQ(port->Count(), 1u);
}

TEST_F(HangingPort, ClosingLeavesTheThreadNothingOfTheWindowToTouch)
{
    PlayUntilTheDeviceHangs();
    // Playback is still on, so closing asks first.
    answer = MessageBoxes::Answer::Yes;
    window->close();
    // Asked from the event loop, as for the title bar's close button.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    // Destroys the window while the thread is still held in the write. Whatever the thread does
    // after Release must work without it.
    window.reset();
    // Drops the fixture's own reference; otherwise the use count below could not come down to 1,
    // the reference held by this test.
    portInUse.reset();
    stuck->Release();
    // The thread finishes alone; the port is the last thing it lets go of.
    ASSERT_TRUE(Eventually([&] { return stuck.use_count() == 1; }));
    // The first step is empty, so the held write carries 0, and no second step follows it.
    EXPECT_EQ(stuck->Bytes(), std::vector<std::uint8_t>{0});
}

TEST_F(WindowFixture, SliderSetsTheInterval)
{
    window->SpeedTrackBar->setFocus();
    QTest::keyClick(window->SpeedTrackBar, Qt::Key_End);
    EXPECT_EQ(window->TimeLabel->text(), QStringLiteral("1000"));
    EXPECT_EQ(window->Timer->Interval(), 1000);
    QTest::keyClick(window->SpeedTrackBar, Qt::Key_Home);
    // Home goes to the lowest value, and Left from there does not go below 1.
    QTest::keyClick(window->SpeedTrackBar, Qt::Key_Left);
    EXPECT_EQ(window->TimeLabel->text(), QStringLiteral("1"));
    QTest::keyClick(window->SpeedTrackBar, Qt::Key_PageUp);
    // One page is 2, so Page Up from 1 gives 3.
    EXPECT_EQ(window->Timer->Interval(), 3);
}

TEST_F(WindowFixture, EveryStepNumberShowsAndEveryHundredthStandsOut)
{
    // Adds 90 steps to the 24 at the start, 114 in all, so that row 100 and its neighbours exist.
    for (int i = 0; i < 90; ++i)
        window->AddButClick();
    grid().ScrollTo(95);
    const QImage image = grid().viewport()->grab().toImage();
    // The colours drawn in a row's number cell, its background first.
    const auto colours = [&](int row) {
        const QRect cell = grid().CellBounds(0, row);
        // The pixel near the bottom right corner lies clear of the digits and stands for the
        // background. Any further colour means that something is drawn in the cell, so a size
        // above 1 shows a number.
        std::vector<QColor> found{image.pixelColor(cell.right() - 1, cell.bottom() - 1)};
        for (int y = cell.top(); y < cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.right(); ++x)
                if (std::find(found.begin(), found.end(), image.pixelColor(x, y)) == found.end())
                    found.push_back(image.pixelColor(x, y));
        return found;
    };
    for (const int row : {98, 99, 100, 101, 110})
        EXPECT_GT(colours(row).size(), 1u) << row << " shows a number";
    EXPECT_NE(colours(100).front(), colours(101).front()) << "the hundredth row is set apart";
    EXPECT_EQ(colours(99).front(), colours(101).front());
    // In full where the pointer rests.
    window->GridMouseMove(0, 105);
    EXPECT_EQ(grid().toolTip(), QStringLiteral("Col: 0,  Row: 105\n114 time lines"));
}

TEST_F(WindowFixture, TheExamplesSitInsideTheirFrameAndClearOfEachOther)
{
    // Expressed in the group box's own coordinates, as are the geometries of the buttons inside
    // it.
    const QRect inside = window->ExRadioGr->contentsRect();
    QRadioButton* const dot = ExampleButton(*window, "Dot");
    QRadioButton* const dotBack = ExampleButton(*window, "Dot-back");
    QRadioButton* const line = ExampleButton(*window, "Line");
    QRadioButton* const all = ExampleButton(*window, "All");
    for (const QRadioButton* radio : {dot, dotBack, line, all})
        EXPECT_TRUE(inside.contains(radio->geometry())) << radio->text().toStdString() << " crosses the frame";
    // Uses the width the caption needs, not the width the button was given, so a cut-off text or
    // one running under the right-hand column fails.
    for (const QRadioButton* left : {dot, dotBack})
        EXPECT_LE(left->x() + left->sizeHint().width(), std::min(line->x(), all->x())) << left->text().toStdString();
    EXPECT_LE(dot->geometry().bottom(), dotBack->geometry().top());
}

TEST_F(WindowFixture, EscapeAsksBeforeQuittingWhilePlaying)
{
    Press(window->ONOFFBut);
    grid().setFocus();
    QTest::keyClick(window->Grid, Qt::Key_Escape);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], QStringLiteral("Quit now?"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Timer->IsRunning());

    answer = MessageBoxes::Answer::Yes;
    // LPTBox is disabled while playing, and Escape sent to it still brings up the question.
    QTest::keyClick(window->LPTBox, Qt::Key_Escape);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_FALSE(window->isVisible());
}

// Tries each of the nine pairs of closing ways: the second is attempted from inside the question
// raised by the first. A second question or a window that closes meanwhile fails the pair.
TEST_F(WindowFixture, QuitNowHoldsAgainstEveryOtherWayOfClosingWhileItIsUp)
{
    Press(window->ONOFFBut);
    // Each way of closing as the window system delivers it.
    QWindow* const handle = window->windowHandle();
    struct Way {
        const char* name;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"Exit", [&] { QTest::mouseClick(handle, Qt::LeftButton, {}, window->ExitBut->geometry().center()); }},
        {"Escape",
         [&] {
             grid().setFocus();
             QTest::keyClick(handle, Qt::Key_Escape);
         }},
        {"the close button", [&] { QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(handle); }},
    };
    for (const Way& first : ways) {
        for (const Way& second : ways) {
            const std::string both = std::string(first.name) + ", then " + second.name;
            questions.clear();
            bool shownMeanwhile = false;
            // Captures this round's local variables by reference, so it must not be called after
            // the round ends. The next round replaces it, and so does the assignment after the
            // loops.
            window->Boxes.confirm = [&](QWidget*, const QString& question) {
                questions.push_back(question);
                second.close();
                // Gives a close that was merely queued its chance to run before the window's
                // visibility is read.
                QCoreApplication::processEvents();
                shownMeanwhile = window->isVisible();
                // Refusing leaves the window open and playing, which is the state the next pair
                // starts from.
                return MessageBoxes::Answer::No;
            };
            first.close();
            QCoreApplication::processEvents();
            EXPECT_EQ(questions.size(), 1u) << both;
            EXPECT_TRUE(shownMeanwhile) << both;
            EXPECT_TRUE(window->isVisible()) << both;
            EXPECT_TRUE(window->Timer->IsRunning()) << both;
        }
    }
    // After nine refusals a Yes must still close the window, so the guard against a second
    // question has not stayed on.
    window->Boxes.confirm = [](QWidget*, const QString&) { return MessageBoxes::Answer::Yes; };
    ways[2].close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowFixture, EscapeClosesAtOnceWhenStoppedButNotFromTheExamples)
{
    auto* dot = ExampleButton(*window, QStringLiteral("Dot"));
    // The button gets the focus without being clicked, so the steps stay as they were and there is
    // no edit to ask about.
    dot->setFocus();
    QTest::keyClick(dot, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());

    QTest::keyClick(window->SpeedTrackBar, Qt::Key_Escape);
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(window->isVisible());
}

// Every command has a way in from the keyboard: Tab runs from the grid through the buttons
// beside it, then down the window's left side, and back to the grid. A click on a flat
// button still leaves the focus where it was.
TEST_F(WindowFixture, TabReachesEveryControlAndAClickedButtonTakesNoFocus)
{
    // The grid stands first and last, so the loop also checks that Tab comes round to where it
    // began.
    const std::vector<QWidget*> order{window->Grid,   window->LoadBut, window->SaveBut,  window->FillBut,       window->FillBut2,
                                      window->AddBut, window->RemBut,  window->MusicBut, window->ONOFFBut, window->SpeedTrackBar, window->LPTBox,
                                      window->ExRadioGr, window->AbbBut, window->ExitBut, window->Grid};
    grid().setFocus();
    for (std::size_t i = 1; i < order.size(); ++i) {
        // The key goes to whichever widget has the focus, so each round continues from where the
        // last Tab really led.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The examples are one stop or one for each, as the style has radio buttons.
        for (int radios = 0; order[i - 1] == window->ExRadioGr && QApplication::focusWidget()->parent() == window->ExRadioGr && radios < 4;
             ++radios)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The group box itself does not take the focus; one of its radio buttons does, so the
        // parent is compared.
        if (order[i] == window->ExRadioGr)
            EXPECT_EQ(QApplication::focusWidget()->parent(), window->ExRadioGr) << "after " << i << " Tabs";
        else
            EXPECT_EQ(QApplication::focusWidget(), order[i]) << "after " << i << " Tabs";
    }
    QTest::keyClick(window->Grid, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->ExitBut) << "Shift+Tab goes back";

    grid().setFocus();
    // The casts give both pointers one type, which the braced list needs.
    for (QWidget* button : {static_cast<QWidget*>(window->FillBut), static_cast<QWidget*>(window->AddBut)}) {
        Press(button);
        EXPECT_EQ(QApplication::focusWidget(), window->Grid) << "a click leaves the focus where it was";
    }
    // A button reached with Tab is pressed with Space, as any button is.
    window->FillBut2->setFocus();
    const int rows = window->Steps().RowCount();
    window->AddBut->setFocus();
    // A mouse click would not prove this, as it works without the focus.
    QTest::keyClick(window->AddBut, Qt::Key_Space);
    EXPECT_EQ(window->Steps().RowCount(), rows + 1);
}

TEST_F(WindowFixture, AboutNamesTheAuthors)
{
    Press(window->AbbBut);
    ASSERT_EQ(informed.size(), 1u);
    EXPECT_EQ(informed[0], QStringLiteral("Ravelon authors\nravelon@example.org\nKorbisa\nBye!"));
    Press(window->ExitBut);
    EXPECT_FALSE(window->isVisible());
}

TEST(MessageBoxes, TheInformationBoxIsPlainWithItsLinesAndOK)
{
    QString text;
    // Starts with a value other than the expected NoIcon, so the test fails if the callback never
    // runs.
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons;
    // Queued before the box opens because inform blocks until the box is closed. The callback runs
    // in the box's own event loop, copies what it shows and then accepts it, which lets inform
    // return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->accept();
    });
    MessageBoxes::Standard().inform(nullptr, QStringLiteral("one\ntwo"));
    EXPECT_EQ(text, QStringLiteral("one\ntwo"));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, QMessageBox::Ok);
}

TEST_F(WindowFixture, ATallerWindowShowsMoreGridAndKeepsTheBottomControlsAtTheBottom)
{
    const int exitTop = window->ExitBut->y();
    const int gridHeight = window->Grid->height();
    window->resize(337, 413);
    // The window grew from 313 to 413, and the bottom controls and the grid each take up the full
    // 100, while the group at the top stays put.
    EXPECT_EQ(window->ExitBut->y(), exitTop + 100);
    EXPECT_EQ(window->Grid->height(), gridHeight + 100);
    EXPECT_EQ(window->CtrlGroup->y(), 8);
    // Both dimensions are out of range: the width is held at 337 and the height does not go below
    // 313.
    window->resize(500, 200);
    EXPECT_EQ(window->size(), QSize(337, 313));
}
