/*
 * Drives the window from outside, with key presses, accessibility queries and synthetic drag
 * events, and reads the outcome from the step table, the timer and the lists the fixture records
 * into. Those lists (dialogFolders, questions, warnings) grow through a test, so an expected count
 * covers every dialog or message up to that point and depends on the order of the steps before it.
 * Both drop helpers end in one path: the URLs become text/uri-list bytes, a drag-enter is sent,
 * and a drop follows only if the enter was taken.
 */
#include "WindowFixture.h"

#include "ui/StatusLamp.h"

#include <QGroupBox>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include <cstdio>
#include <fstream>

namespace {

void PressKeys(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    QTest::keyClick(window, key, modifiers);
}

QString AccessibleText(QObject* control, QAccessible::Text kind)
{
    QAccessibleInterface* const accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(kind) : QStringLiteral("<none>");
}

bool WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    // WriteOnly truncates, so writing a name again replaces its old content, and an empty array
    // gives an empty file (0 bytes written equals size 0). The bytes reach the disk when `file` is
    // destroyed on return.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Drags a URI list over the window and drops it; whether the window took the drag.
bool DropListOn(QWidget* window, const QByteArray& uriList)
{
    // The events below hold only a pointer to this object. It may live on the stack because
    // sendEvent returns after the event has been handled.
    QMimeData dragged;
    dragged.setData(QStringLiteral("text/uri-list"), uriList);
    const QPoint where = window->rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    // A refused enter ends the drag, as on a real desktop, so false can mean a refusal at either
    // stage. The order matters too: QApplication hands a drop to the widget that accepted the
    // enter.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(where, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

// Drags `urls` over the window and drops them, as a file manager does.
bool DropOn(QWidget* window, const QList<QUrl>& urls)
{
    QMimeData dragged;
    dragged.setUrls(urls);
    // Qt itself encodes the URLs here, so this helper can carry only names a QUrl can hold; raw
    // bytes go straight to DropListOn.
    return DropListOn(window, dragged.data(QStringLiteral("text/uri-list")));
}

} // namespace

TEST_F(WindowFixture, EveryButtonHasItsShortcutWhereverTheFocusIs)
{
    window->Grid->setFocus();
    Click(2, 3);                              // marks the cell and selects it
    PressKeys(window.get(), Qt::Key_I);       // Invert
    EXPECT_EQ(Cell(2, 3), "");
    PressKeys(window.get(), Qt::Key_F);       // Fill
    EXPECT_EQ(Cell(2, 3), "X");
    // A fresh window has 25 rows, the heading row included, so plus gives 26, the equal key 27,
    // and minus 26 again.
    PressKeys(window.get(), Qt::Key_Plus);
    EXPECT_EQ(window->Steps().RowCount(), 26);
    PressKeys(window.get(), Qt::Key_Equal);   // the same key without Shift
    EXPECT_EQ(window->Steps().RowCount(), 27);
    PressKeys(window.get(), Qt::Key_Minus);
    EXPECT_EQ(window->Steps().RowCount(), 26);
    // The focus leaves the grid for the slider, so the keys from here on show that the shortcuts
    // do not depend on the grid having it.
    window->SpeedTrackBar->setFocus();
    PressKeys(window.get(), Qt::Key_O);
    PressKeys(window.get(), Qt::Key_S);
    EXPECT_EQ(dialogFolders.size(), 2u) << "Open, then Save";

    PressKeys(window.get(), Qt::Key_F5, Qt::NoModifier);
    EXPECT_TRUE(window->Timer->IsRunning());
    // Locked while playing, as their buttons are.
    PressKeys(window.get(), Qt::Key_O);
    PressKeys(window.get(), Qt::Key_Plus);
    PressKeys(window.get(), Qt::Key_Minus);
    // Still the two dialogs from before playing: the locked Ctrl+O opened none. The 26 rows show
    // the same for plus and minus.
    EXPECT_EQ(dialogFolders.size(), 2u);
    EXPECT_EQ(window->Steps().RowCount(), 26);
    // Quit asks while playing, as Exit does; "No" keeps the window.
    PressKeys(window.get(), Qt::Key_Q);
    EXPECT_EQ(questions, std::vector<QString>{"Quit now?"});
    EXPECT_TRUE(window->isVisible());
    PressKeys(window.get(), Qt::Key_F5, Qt::NoModifier);
    EXPECT_FALSE(window->Timer->IsRunning());
    // Stopped, Quit asks only about the edits no file has.
    PressKeys(window.get(), Qt::Key_Q);
    // The list still holds the question asked while playing, so only its last entry belongs to
    // this press. The unsaved edits are the cell marks and the rows added above.
    EXPECT_EQ(questions.back(), "Discard unsaved changes?");
    EXPECT_TRUE(window->isVisible());
    answer = MessageBoxes::Answer::Yes;
    PressKeys(window.get(), Qt::Key_Q);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowFixture, ScreenReadersHearWhatEachControlIsAndDoes)
{
    // The expected names follow what a button does, not its member name: FillBut is "Invert" and
    // FillBut2 is "Fill".
    const std::pair<QWidget*, QString> named[] = {
        {window->LoadBut, "Open"}, {window->SaveBut, "Save"}, {window->FillBut, "Invert"}, {window->FillBut2, "Fill"},
        {window->AddBut, "Add a step"}, {window->RemBut, "Remove the last step"}, {window->MusicBut, "Music"}, {window->ONOFFBut, "Start / Stop"},
        {window->AbbBut, "About"}, {window->ExitBut, "Exit"}, {window->LPTBox, "Port"},
        {window->SpeedTrackBar, "Interval in milliseconds"}, {window->Grid, "Steps"}, {window->ExRadioGr, "Examples"},
    };
    for (const auto& [control, name] : named)
        EXPECT_EQ(AccessibleText(control, QAccessible::Name), name);
    // The description is the hint plus the shortcut. NativeText spells the shortcut as the
    // platform does, so the expected string is built the same way instead of being written out.
    EXPECT_EQ(AccessibleText(window->LoadBut, QAccessible::Description), "Open (" + QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText) + ")");
    EXPECT_TRUE(AccessibleText(window->ONOFFBut, QAccessible::Description).contains("F5"));
    EXPECT_TRUE(AccessibleText(window->LPTBox, QAccessible::Description).contains("Parallel port"));
    // The port chosen is the list's value, and its text, where a screen reader reads a list's choice.
    EXPECT_EQ(AccessibleText(window->LPTBox, QAccessible::Value), "LPT1");
    QAccessibleTextInterface* const chosen = QAccessible::queryAccessibleInterface(window->LPTBox)->textInterface();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->text(0, chosen->characterCount()), "LPT1");
    // The slider's hint keeps its old spelling; a screen reader reads the description, spelt right.
    EXPECT_EQ(window->SpeedTrackBar->toolTip(), "Interval in miliseconds");
    EXPECT_EQ(AccessibleText(window->SpeedTrackBar, QAccessible::Description), "Interval in milliseconds");
    EXPECT_EQ(window->LoadBut->toolTip(), "Open") << "the hints keep their texts";
    EXPECT_EQ(window->ExRadioGr->title(), QString::fromUtf8("\u0415xamples")) << "the screen keeps the caption as drawn";
    // The port list has a label for assistive technology, and the window is a frame named by its caption.
    const auto labels = QAccessible::queryAccessibleInterface(window->LPTBox)->relations(QAccessible::Label);
    QStringList labelNames;
    for (const auto& label : labels)
        labelNames.append(label.first->text(QAccessible::Name));
    // Only "Port" has to be among the labels; others may be related to the list as well.
    EXPECT_TRUE(labelNames.contains("Port")) << labelNames.join(", ").toStdString();
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window.get());
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(frame->text(QAccessible::Name), window->windowTitle());
    // The lamps come to assistive technology in channel order.
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(window->StatusBox);
    QStringList lamps;
    for (int i = 0; i < status->childCount(); ++i)
        lamps.append(status->child(i)->text(QAccessible::Name));
    // Comparing the whole list checks the order and also that the box has no other accessible
    // child.
    EXPECT_EQ(lamps, (QStringList{"Channel 1", "Channel 2", "Channel 3", "Channel 4", "Channel 5", "Channel 6", "Channel 7", "Channel 8"}));

    window->SpeedTrackBar->setValue(250);
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(window->SpeedTrackBar);
    ASSERT_NE(slider->valueInterface(), nullptr);
    EXPECT_EQ(slider->valueInterface()->currentValue().toInt(), 250);

    // Bit 0 is channel 1, so 0b0000'0101 lights channels 1 and 3, which are indexes 0 and 2 in the
    // loop.
    window->RefreshStatus(0b0000'0101);
    for (int c = 0; c < 8; ++c) {
        QAccessibleInterface* lamp = QAccessible::queryAccessibleInterface(window->Lamps()[static_cast<std::size_t>(c)]);
        const bool on = c == 0 || c == 2;
        EXPECT_EQ(lamp->text(QAccessible::Name), QStringLiteral("Channel %1").arg(c + 1));
        EXPECT_EQ(lamp->state().checked, on) << c;
        EXPECT_EQ(lamp->text(QAccessible::Value), on ? "on" : "off") << c;
    }
}

TEST_F(WindowFixture, APatternFileDroppedOnTheWindowLoadsUnlessPlaying)
{
    QTemporaryDir folder;
    const QString one = folder.filePath("one.r");
    const QString two = folder.filePath("two.r");
    // Each byte is one step. Three bytes therefore give a RowCount of 4, as row 0 is the heading,
    // with 0x81 in row 1 and 0x03 in row 3.
    ASSERT_TRUE(WriteFile(one, QByteArray("\x81\x02\x03", 3)));
    ASSERT_TRUE(WriteFile(two, QByteArray("\x07", 1)));

    EXPECT_FALSE(DropOn(window.get(), {QUrl::fromLocalFile(one), QUrl::fromLocalFile(two)})) << "one file at a time";
    EXPECT_FALSE(DropOn(window.get(), {QUrl("https://example.org/one.r")}));
    EXPECT_EQ(window->Steps().RowCount(), 25);

    ASSERT_TRUE(DropOn(window.get(), {QUrl::fromLocalFile(one)}));
    EXPECT_EQ(window->Steps().RowCount(), 4);
    EXPECT_EQ(window->StepToByte(1), 0x81);
    EXPECT_EQ(window->StepToByte(3), 0x03);

    Press(window->ONOFFBut);
    EXPECT_FALSE(DropOn(window.get(), {QUrl::fromLocalFile(two)})) << "refused while playing, as Load is";
    EXPECT_EQ(window->Steps().RowCount(), 4);
    // Playing must stop here, or the drops below would be refused for that reason and never reach
    // the load.
    Press(window->ONOFFBut);

    // A refused load says why, as Load does.
    ASSERT_TRUE(WriteFile(two, QByteArray()));
    // The drop itself is accepted although the load fails. The failure shows only in the warning
    // and in the four rows left as they were.
    ASSERT_TRUE(DropOn(window.get(), {QUrl::fromLocalFile(two)}));
    ASSERT_EQ(warnings.size(), 1u) << "an empty file is refused with a message";
    EXPECT_EQ(warnings[0], two + "\nis empty: it has no steps to load.");
    EXPECT_EQ(window->Steps().RowCount(), 4);

    // A name that is not UTF-8 comes by its bytes, and shows every one of them.
    const QByteArray invalid = QFile::encodeName(folder.path()) + "/inv\xff.r";
    // The temporary stream is closed at the end of this statement, so the byte is on disk before
    // the drop.
    std::ofstream(invalid.constData(), std::ios::binary) << '\x42';
    // Percent-encoding turns the odd byte into %FF and leaves the slashes alone, so the URI stays
    // plain ASCII. The one byte in the file gives two rows.
    ASSERT_TRUE(DropListOn(window.get(), "file://" + invalid.toPercentEncoding("/") + "\r\n"));
    EXPECT_EQ(window->Steps().RowCount(), 2);
    EXPECT_EQ(window->StepToByte(1), 0x42);
    // With the file gone, the same URI now fails to open, which brings the name into a warning.
    ASSERT_EQ(std::remove(invalid.constData()), 0);
    ASSERT_TRUE(DropListOn(window.get(), "file://" + invalid.toPercentEncoding("/") + "\r\n"));
    ASSERT_EQ(warnings.size(), 2u);
    // The message shows the byte as the four characters \xFF. Only the start is compared, because
    // the reason after the colon comes from the system.
    EXPECT_TRUE(warnings[1].startsWith(QFile::decodeName(QFile::encodeName(folder.path())) + "/inv\\xFF.r\ncould not be opened: ")) << warnings[1].toStdString();
}

TEST_F(WindowFixture, FileDialogsStartInTheFolderLastUsedAndSaveProposesTheFileName)
{
    QTemporaryDir loadFolder;
    QTemporaryDir saveFolder;
    ASSERT_TRUE(WriteFile(loadFolder.filePath("a.r"), QByteArray("\x01", 1)));

    openName = loadFolder.filePath("a.r");
    Press(window->LoadBut);
    saveName = saveFolder.filePath("b.r");
    Press(window->SaveBut);
    // The third press is there only to record where a dialog starts after a save; clearing the
    // name keeps it from handing back a.r again.
    openName.clear();
    Press(window->LoadBut);
    // One entry for each dialog: nothing used yet, then the full path of the loaded file, then the
    // folder of the saved one.
    EXPECT_EQ(dialogFolders, (std::vector<QString>{"", loadFolder.filePath("a.r"), saveFolder.path()}))
        << "Save proposes the name of the file loaded";
}
