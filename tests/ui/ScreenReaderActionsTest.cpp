// What a screen reader's user does and hears, through Qt's accessibility interface: each
// control's own action does what a click does, Space and a cell's toggle action turn one
// cell on or off, and playing, stopping, the port's failure and a new port are told
// through one notification.
#include "WindowFixture.h"

#include "ui/ScreenReaderNotice.h"
#include "window/WindowTexts.h"

#include <QAccessible>
#include <QLabel>
#include <QToolButton>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

QAccessibleActionInterface* ActionsOf(QObject* control)
{
    QAccessibleInterface* const accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->actionInterface() : nullptr;
}

QAccessibleInterface* CellInView(StringGrid& grid, int column, int row)
{
    return QAccessible::queryAccessibleInterface(&grid)->tableInterface()->cellAt(row - grid.TopRow(), column);
}

} // namespace

TEST_F(WindowFixture, StartStopsOwnActionPlaysAndStopsAsAClickDoes)
{
    QAccessibleActionInterface* const onOff = ActionsOf(window->ONOFFBut);
    ASSERT_NE(onOff, nullptr);
    // A checkable button offers toggle; a reader may use press as well.
    for (const QString& action : {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
        SCOPED_TRACE(action.toStdString());
        if (!onOff->actionNames().contains(action))
            continue;
        onOff->doAction(action);
        // Qt may press a button the way a click animates it, a moment later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Timer->IsRunning(); }, 5000));
        EXPECT_TRUE(window->ONOFFBut->isChecked());
        EXPECT_EQ(window->ONOFFBut->text(), "OFF");
        Tick();
        EXPECT_EQ(port->Count(), 1u) << "it plays";
        onOff->doAction(action);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Timer->IsRunning(); }, 5000));
        EXPECT_FALSE(window->ONOFFBut->isChecked());
        EXPECT_EQ(window->ONOFFBut->text(), "ON");
        port = std::make_shared<RecordingPort>();
    }
    EXPECT_TRUE(onOff->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // The next F5 starts at once: the button and the player agree.
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_TRUE(window->Timer->IsRunning());
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_FALSE(window->Timer->IsRunning());
}

TEST_F(WindowFixture, EveryButtonsPressActionDoesWhatAClickDoes)
{
    // The drag's press turns its first cell on; the selection is two by two.
    Drag(2, 1, 3, 2);
    const std::string before = Cell(3, 2);
    const int rows = window->Steps().RowCount();
    struct Case {
        QToolButton* button;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {window->FillBut, [&] { return Cell(3, 2) != before && Cell(4, 1).empty(); }},
        {window->FillBut2, [&] { return Cell(2, 1) == "X" && Cell(3, 2) == "X"; }},
        {window->AddBut, [&] { return window->Steps().RowCount() == rows + 1; }},
        {window->RemBut, [&] { return window->Steps().RowCount() == rows; }},
        {window->MusicBut, [&] { return forms == std::vector<std::string>{"Music"}; }},
        {window->LoadBut, [&] { return dialogFolders.size() == 1; }},
        {window->SaveBut, [&] { return dialogFolders.size() == 2; }},
        {window->AbbBut, [&] { return informed.size() == 1; }},
        {window->ExitBut, [&] { return !window->isVisible(); }},
    };
    answer = MessageBoxes::Answer::Yes;
    for (const Case& pressed : cases) {
        SCOPED_TRACE(pressed.button->accessibleName().toStdString());
        QAccessibleActionInterface* const actions = ActionsOf(pressed.button);
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(QTest::qWaitFor(pressed.done, 5000));
    }
}

// Space turns the focused cell alone on or off, as a check box takes Space, whatever the
// selection; an edit like any other, while playing too.
TEST_F(WindowFixture, SpaceTogglesTheFocusedCellOnly)
{
    Drag(2, 3, 4, 5);
    ASSERT_EQ(grid().FocusedCell(), (std::pair{4, 5}));
    const std::vector<std::uint8_t> before{window->StepToByte(3), window->StepToByte(4), window->StepToByte(5)};
    QTest::keyClick(window->Grid, Qt::Key_Space);
    EXPECT_EQ(Cell(4, 5), "X");
    EXPECT_EQ(window->StepToByte(3), before[0]);
    EXPECT_EQ(window->StepToByte(4), before[1]);
    EXPECT_EQ(window->StepToByte(5), before[2] ^ 0x08) << "the focused cell alone";
    QTest::keyClick(window->Grid, Qt::Key_Right);
    QTest::keyClick(window->Grid, Qt::Key_F5, Qt::NoModifier);
    ASSERT_TRUE(window->Timer->IsRunning());
    QTest::keyClick(window->Grid, Qt::Key_Space);
    EXPECT_EQ(Cell(5, 5), "X") << "while playing too";
    QTest::keyClick(window->Grid, Qt::Key_Space);
    EXPECT_EQ(Cell(5, 5), "") << "and back";
    QTest::keyClick(window->Grid, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(Cell(5, 5), "") << "Space with a modifier is not the cell's";
    QTest::keyClick(window->Grid, Qt::Key_F5, Qt::NoModifier);
    // The edit is unsaved: quitting asks.
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions.back(), kDiscardQuestion);
}

// A channel cell's one action is named exactly "toggle", which screen readers look for
// before they say a cell's new state; it does what Space does.
TEST_F(WindowFixture, AChannelCellsToggleActionTurnsItOnAndOff)
{
    QAccessibleInterface* const cell = CellInView(grid(), 3, 2);
    ASSERT_NE(cell, nullptr);
    QAccessibleActionInterface* const actions = cell->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList{"toggle"});
    actions->doAction("toggle");
    EXPECT_EQ(Cell(3, 2), "X");
    EXPECT_TRUE(cell->state().checked);
    EXPECT_EQ(cell->text(QAccessible::Name), "on");
    actions->doAction("Toggle");
    EXPECT_EQ(Cell(3, 2), "X") << "no other name";
    actions->doAction("toggle");
    EXPECT_EQ(Cell(3, 2), "");
    // Step numbers and channel numbers have nothing to toggle.
    for (QAccessibleInterface* header : {CellInView(grid(), 0, 2), QAccessible::queryAccessibleInterface(&grid())->child(3)}) {
        ASSERT_NE(header, nullptr);
        ASSERT_NE(header->actionInterface(), nullptr);
        EXPECT_TRUE(header->actionInterface()->actionNames().isEmpty());
        header->actionInterface()->doAction("toggle");
    }
    EXPECT_EQ(Cell(0, 2), "2");
    EXPECT_EQ(Cell(3, 0), "3");
}

// Playing, stopping, why the port fails and a new port are said through one notification,
// shown anew for each text; texts of one moment are said together, in the order they came.
TEST_F(WindowFixture, PlayingStoppingAndThePortAreToldThroughOneNotification)
{
    const QList<ScreenReaderNotice*> notices = window->findChildren<ScreenReaderNotice*>();
    ASSERT_EQ(notices.size(), 1);
    ScreenReaderNotice* const notice = notices.front();
    QAccessibleInterface* const told = QAccessible::queryAccessibleInterface(notice);
    EXPECT_EQ(told->role(), QAccessible::Notification);
    EXPECT_FALSE(notice->isVisible()) << "nothing told yet";
    const auto heard = [&](const QString& text) {
        return QTest::qWaitFor([&] { return notice->isVisible() && told->text(QAccessible::Name) == text; }, 5000);
    };

    port->Answer(PortState::Unavailable, 2);
    QTest::keyClick(window->Grid, Qt::Key_F5, Qt::NoModifier);
    Tick();
    ASSERT_FALSE(window->PortProblem()->text().isEmpty());
    EXPECT_TRUE(heard(QString::fromUtf8(kPlayingNotice) + '\n' + window->PortProblem()->text()));
    Tick();
    QTest::qWait(2 * static_cast<int>(ScreenReaderNotice::kGather.count()));
    EXPECT_EQ(told->text(QAccessible::Name), QString::fromUtf8(kPlayingNotice) + '\n' + window->PortProblem()->text())
        << "not said again while it stays the same";
    QTest::keyClick(window->Grid, Qt::Key_F5, Qt::NoModifier);
    EXPECT_TRUE(heard(kStoppedNotice));

    // A new choice in the port list, made from the keyboard.
    window->LPTBox->setFocus();
    QTest::keyClick(window->LPTBox, Qt::Key_Down);
    EXPECT_EQ(window->LPTBox->currentText(), "LPT2");
    EXPECT_TRUE(heard("LPT2"));
}
