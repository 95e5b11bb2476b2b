#include "ui/StringGrid.h"

#include "core/StepTable.h"
#include "ui/AccessibleEventPacer.h"
#include "ui/AccessibleStepGrid.h"
#include "ui/StatusLamp.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <string>
#include <vector>

namespace {

// The grid at the window's size: the header row, 21 whole step rows and part of a 22nd.
constexpr QSize kGridSize(121, 273);
constexpr int kRowsInView = 22;

// What one accessibility event said, read when it was sent.
struct Heard {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    int row = -1;
    int column = -1;
    bool checked = false;
};

// Listens as a screen reader would: QAccessible sends events only while the
// platform's accessibility is active, as a screen reader makes it.
class Listener {
public:
    Listener()
    {
        heard_ = &heard;
        previous_ = QAccessible::installUpdateHandler(&Listener::Hear);
        Platform()->setActive(true);
    }
    ~Listener()
    {
        Platform()->setActive(false);
        QAccessible::installUpdateHandler(previous_);
        heard_ = nullptr;
    }

    std::vector<Heard> Of(QAccessible::Event type) const
    {
        std::vector<Heard> found;
        for (const Heard& event : heard) {
            if (event.type == type)
                found.push_back(event);
        }
        return found;
    }

    // Until an event of `type` is heard, however long a busy machine holds the paced
    // announcement back; then one gap more, in which anything sent besides it would come.
    bool WaitFor(QAccessible::Event type) const
    {
        const bool came = QTest::qWaitFor([&] { return !Of(type).empty(); }, 5000);
        WaitOneGap();
        return came;
    }
    // Where nothing is to be heard: what would come does within a gap.
    static void WaitOneGap() { QTest::qWait(static_cast<int>(AccessibleEventPacer::kGap.count())); }

    std::vector<Heard> heard;

private:
    static QPlatformAccessibility* Platform() { return QGuiApplicationPrivate::platformIntegration()->accessibility(); }

    static void Hear(QAccessibleEvent* event)
    {
        // A grid made while this listened may still pass events on here after it is gone.
        if (!heard_)
            return;
        QAccessibleInterface* const about = event->accessibleInterface();
        Heard what{event->type(), about ? about->role() : QAccessible::NoRole, about ? about->text(QAccessible::Name) : QString()};
        if (about && about->tableCellInterface()) {
            what.row = about->tableCellInterface()->rowIndex();
            what.column = about->tableCellInterface()->columnIndex();
        }
        if (about)
            what.checked = about->state().checked;
        heard_->push_back(what);
    }

    static inline std::vector<Heard>* heard_ = nullptr;
    QAccessible::UpdateHandler previous_ = nullptr;
};

class AccessibleStepGridTest : public ::testing::Test {
protected:
    AccessibleStepGridTest()
    {
        MakeStepGridAccessible(grid);
        // The header row as the window writes it.
        for (int c = 1; c < table.ColCount(); ++c)
            table.SetCells(c, 0, std::to_string(c));
        table.RenumberSteps();
        grid.TableChanged();
        grid.resize(kGridSize);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
    }

    QAccessibleInterface* Table() { return QAccessible::queryAccessibleInterface(&grid); }
    QAccessibleTableInterface* Cells() { return Table()->tableInterface(); }
    QString RowHeader(int row)
    {
        const auto headers = Cells()->cellAt(row, 1)->tableCellInterface()->rowHeaderCells();
        return headers.size() == 1 ? headers.front()->text(QAccessible::Name) : QString("(%1 headers)").arg(headers.size());
    }

    StepTable table{25};
    StringGrid grid{table};
};

TEST_F(AccessibleStepGridTest, TheGridIsATableOfTheRowsInViewWithHeaders)
{
    QAccessibleInterface* const accessible = Table();
    ASSERT_EQ(accessible->role(), QAccessible::Table);
    ASSERT_NE(Cells(), nullptr);
    EXPECT_EQ(Cells()->columnCount(), 9);
    EXPECT_EQ(Cells()->rowCount(), kRowsInView);
    EXPECT_EQ(Cells()->cellAt(kRowsInView, 1), nullptr);

    QStringList titles;
    for (int column = 0; column < Cells()->columnCount(); ++column) {
        const auto headers = Cells()->cellAt(0, column)->tableCellInterface()->columnHeaderCells();
        ASSERT_EQ(headers.size(), 1);
        EXPECT_EQ(headers.front()->role(), QAccessible::ColumnHeader);
        titles.append(headers.front()->text(QAccessible::Name));
        EXPECT_EQ(Cells()->columnDescription(column), titles.back());
    }
    EXPECT_EQ(titles, (QStringList{"Step", "Channel 1", "Channel 2", "Channel 3", "Channel 4", "Channel 5", "Channel 6", "Channel 7", "Channel 8"}));
    for (const int row : {0, 7, kRowsInView - 1}) {
        EXPECT_EQ(RowHeader(row), QString("Step %1").arg(row + 1));
        EXPECT_EQ(Cells()->rowDescription(row), QString("Step %1").arg(row + 1));
        EXPECT_EQ(Cells()->cellAt(row, 0)->role(), QAccessible::RowHeader);
    }

    // Children: the column headers, then the cells row by row; each knows its place.
    EXPECT_EQ(accessible->childCount(), 9 * (1 + kRowsInView));
    for (const int index : {0, 8, 9, 9 + 4 * 9 + 3, accessible->childCount() - 1}) {
        QAccessibleInterface* const child = accessible->child(index);
        ASSERT_NE(child, nullptr) << index;
        EXPECT_EQ(accessible->indexOfChild(child), index);
        EXPECT_EQ(child->parent(), accessible);
    }
    QAccessibleInterface* const cell = Cells()->cellAt(4, 3);
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 4);
    EXPECT_EQ(cell->tableCellInterface()->columnIndex(), 3);
    EXPECT_EQ(cell->rect(), QRect(grid.viewport()->mapToGlobal(grid.CellBounds(3, 5).topLeft()), QSize(10, 11)));
    EXPECT_EQ(accessible->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
    EXPECT_EQ(Cells()->cellAt(4, 3), cell) << "asked again, the same cell";
}

TEST_F(AccessibleStepGridTest, ChannelCellsAreCheckableAndSayOnOrOff)
{
    table.SetCells(3, 2, "X");
    grid.CellsChanged();
    struct Case {
        int row;
        int column;
        bool on;
    };
    for (const Case& c : {Case{1, 3, true}, Case{1, 4, false}, Case{0, 3, false}}) {
        QAccessibleInterface* const cell = Cells()->cellAt(c.row, c.column);
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_TRUE(cell->state().checkable);
        EXPECT_EQ(cell->state().checked, c.on) << c.row << "," << c.column;
        EXPECT_EQ(cell->text(QAccessible::Value), c.on ? "on" : "off");
        EXPECT_EQ(cell->text(QAccessible::Name), c.on ? "on" : "off");
    }
    EXPECT_FALSE(Cells()->cellAt(1, 0)->state().checkable) << "the step number is no channel";
}

TEST_F(AccessibleStepGridTest, TheFocusedCellFollowsTheKeysAndScrollingRenumbersTheRows)
{
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down})
        QTest::keyClick(&grid, key);
    ASSERT_EQ(grid.FocusedCell(), (std::pair{3, 2}));
    QAccessibleInterface* focused = Table()->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->tableCellInterface()->rowIndex(), 1);
    EXPECT_EQ(focused->tableCellInterface()->columnIndex(), 3);
    EXPECT_TRUE(focused->state().focused);
    EXPECT_TRUE(focused->tableCellInterface()->isSelected());
    EXPECT_EQ(Cells()->selectedCellCount(), 1);

    // Past the bottom of the view the grid scrolls: the rows in view are other steps.
    for (int i = 0; i < 21; ++i)
        QTest::keyClick(&grid, Qt::Key_Down);
    ASSERT_EQ(grid.TopRow(), 3);
    EXPECT_EQ(Cells()->rowCount(), kRowsInView);
    EXPECT_EQ(RowHeader(0), "Step 3");
    focused = Table()->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->tableCellInterface()->rowIndex(), 23 - 3);
    EXPECT_EQ(focused->tableCellInterface()->rowHeaderCells().front()->text(QAccessible::Name), "Step 23");

    grid.clearFocus();
    EXPECT_EQ(Table()->focusChild(), nullptr);
}

TEST_F(AccessibleStepGridTest, CellsOfRowsScrolledAwayOrCutOffAreGone)
{
    QAccessibleInterface* const second = Cells()->cellAt(1, 2);
    const QAccessible::Id top = QAccessible::uniqueId(Cells()->cellAt(0, 2));
    const QAccessible::Id header = QAccessible::uniqueId(Cells()->cellAt(0, 2)->tableCellInterface()->columnHeaderCells().front());
    grid.ScrollTo(2);
    EXPECT_EQ(QAccessible::accessibleInterface(top), nullptr);
    // Still in view, step 2 keeps its cell, now the top one; the headers stay.
    EXPECT_EQ(Cells()->cellAt(0, 2), second);
    EXPECT_EQ(second->tableCellInterface()->rowIndex(), 0);
    EXPECT_EQ(second->tableCellInterface()->rowHeaderCells().front()->text(QAccessible::Name), "Step 2");
    EXPECT_NE(QAccessible::accessibleInterface(header), nullptr);

    const QAccessible::Id last = QAccessible::uniqueId(Cells()->cellAt(kRowsInView - 1, 5));
    table.SetRowCount(10);
    grid.TableChanged();
    EXPECT_EQ(Cells()->rowCount(), 9);
    EXPECT_EQ(QAccessible::accessibleInterface(last), nullptr);
}

TEST_F(AccessibleStepGridTest, RowsNearTheEndOfTheLongestTablesKeepTheirNumbers)
{
    // A row count costs nothing and the step numbers are implied; a cell written near
    // the end would make every row before it dense, a byte each, so none is written.
    for (const int rowCount : {300'000'001, StepTable::kMaxRowCount}) {
        table.SetRowCount(rowCount);
        table.RenumberSteps();
        grid.TableChanged();
        grid.ScrollTo(grid.verticalScrollBar()->maximum());
        const int lastStep = rowCount - 1;
        // Scrolled to the end the last step is the last whole row: 21 rows in view.
        ASSERT_EQ(Cells()->rowCount(), 21) << rowCount;
        EXPECT_EQ(Table()->childCount(), 9 * 22);
        EXPECT_EQ(RowHeader(20), QString("Step %1").arg(lastStep));
        EXPECT_EQ(Cells()->rowDescription(0), QString("Step %1").arg(lastStep - 20));
        QAccessibleInterface* const last = Cells()->cellAt(20, 8);
        EXPECT_TRUE(last->state().checkable);
        EXPECT_EQ(last->text(QAccessible::Value), "off");
        EXPECT_EQ(Table()->indexOfChild(last), 9 * 21 + 8);
        EXPECT_FALSE(last->rect().isEmpty());
    }
}

TEST_F(AccessibleStepGridTest, AListenerHearsTheFocusTheChangedCellsAndOtherRowsPacedToAFewASecond)
{
    Listener listener;
    QTest::keyClick(&grid, Qt::Key_Right);
    ASSERT_TRUE(listener.WaitFor(QAccessible::Focus));
    const auto focus = listener.Of(QAccessible::Focus);
    ASSERT_FALSE(focus.empty());
    EXPECT_EQ(focus.back().role, QAccessible::Cell);
    EXPECT_EQ(std::pair(focus.back().row, focus.back().column), std::pair(0, 2));

    // An edit, as the window reports it: the cell's checked state and name change.
    listener.heard.clear();
    table.SetCells(6, 4, "X");
    grid.CellsChanged();
    ASSERT_TRUE(listener.WaitFor(QAccessible::StateChanged));
    const auto states = listener.Of(QAccessible::StateChanged);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(std::pair(states[0].row, states[0].column), std::pair(3, 6));
    EXPECT_TRUE(states[0].checked);
    ASSERT_EQ(listener.Of(QAccessible::NameChanged).size(), 1u);
    EXPECT_EQ(listener.Of(QAccessible::NameChanged)[0].name, "on");

    // A fill of more than a row: one change of the table's data, not a flood of cells.
    // The cells in view stay what a screen reader holds: step 6's, here and scrolled.
    const QAccessible::Id kept = QAccessible::uniqueId(Cells()->cellAt(5, 3));
    listener.heard.clear();
    for (int row = 2; row <= 4; ++row) {
        for (int column = 1; column <= 8; ++column)
            table.SetCells(column, row, "X");
    }
    grid.CellsChanged();
    ASSERT_TRUE(listener.WaitFor(QAccessible::TableModelChanged));
    EXPECT_TRUE(listener.Of(QAccessible::StateChanged).empty());
    EXPECT_EQ(listener.Of(QAccessible::TableModelChanged).size(), 1u);
    ASSERT_NE(QAccessible::accessibleInterface(kept), nullptr) << "a fill keeps the cells";
    EXPECT_EQ(QAccessible::accessibleInterface(kept), Cells()->cellAt(5, 3));

    listener.heard.clear();
    grid.ScrollTo(3);
    ASSERT_TRUE(listener.WaitFor(QAccessible::TableModelChanged));
    ASSERT_NE(QAccessible::accessibleInterface(kept), nullptr) << "a scroll keeps the cells still in view";
    EXPECT_EQ(QAccessible::accessibleInterface(kept), Cells()->cellAt(3, 3));
    EXPECT_EQ(QAccessible::accessibleInterface(kept)->tableCellInterface()->rowHeaderCells().front()->text(QAccessible::Name), "Step 6");

    // Following the player a hundred rows between two turns of the event loop: one
    // announcement that the rows in view are others, none of the cells that scrolled by.
    table.SetRowCount(1000);
    table.RenumberSteps();
    grid.TableChanged();
    Listener::WaitOneGap();
    listener.heard.clear();
    for (int top = 2; top < 102; ++top) {
        grid.ScrollTo(top);
        table.SetCells(1, top + 5, "X");
        grid.CellsChanged();
    }
    ASSERT_TRUE(listener.WaitFor(QAccessible::TableModelChanged));
    EXPECT_EQ(listener.Of(QAccessible::TableModelChanged).size(), 1u);
    EXPECT_TRUE(listener.Of(QAccessible::StateChanged).empty());
}

TEST(AccessibleLampTest, ALampAnnouncesOnlyWhereItEndsUpAfterAFlurryOfChanges)
{
    StatusLamp lamp;
    Listener listener;
    for (int i = 0; i < 7; ++i)
        lamp.SetOn(i % 2 == 0);
    ASSERT_TRUE(listener.WaitFor(QAccessible::StateChanged));
    ASSERT_EQ(listener.Of(QAccessible::StateChanged).size(), 1u);
    EXPECT_TRUE(listener.Of(QAccessible::StateChanged)[0].checked);

    listener.heard.clear();
    lamp.SetOn(false);
    lamp.SetOn(true);
    Listener::WaitOneGap();
    Listener::WaitOneGap();
    EXPECT_TRUE(listener.heard.empty()) << "off and on again is no change";
}

// The scroll bar, which Qt has tell every new value, is heard a few times a second at
// most while the grid follows the player, and its last value is heard.
TEST(AccessibleScrollBarTest, TheGridsScrollBarIsHeardPacedAndEndsOnItsLastValue)
{
    StepTable table;
    table.SetRowCount(2001);
    Listener listener;
    StringGrid grid(table);
    MakeStepGridAccessible(grid);
    grid.resize(kGridSize);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const auto scrollBarValues = [&] {
        std::vector<Heard> heard;
        for (const Heard& event : listener.Of(QAccessible::ValueChanged)) {
            if (event.role == QAccessible::ScrollBar)
                heard.push_back(event);
        }
        return heard;
    };
    listener.heard.clear();
    // A second of following at 60 frames a second.
    for (int frame = 1; frame <= 60; ++frame) {
        grid.ScrollTo(1 + 10 * frame);
        QTest::qWait(16);
    }
    Listener::WaitOneGap();
    Listener::WaitOneGap();
    const std::size_t heard = scrollBarValues().size();
    EXPECT_GE(heard, 1u);
    EXPECT_LE(heard, 6u) << "about four a second, not sixty";
    // One last move once all is told (the pacer may tell a move at once or after its gap):
    // the value the grid stopped at is told, not swallowed by the pacing.
    grid.ScrollTo(700);
    Listener::WaitOneGap();
    Listener::WaitOneGap();
    EXPECT_GT(scrollBarValues().size(), heard) << "the value it stopped at is told after the last move";
    QAccessibleInterface* const bar = QAccessible::queryAccessibleInterface(grid.verticalScrollBar());
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 700);
}

TEST(AccessibleLampTest, ALampLitBeforeAReaderListensIsHeardGoingOff)
{
    StatusLamp lamp;
    ASSERT_FALSE(QAccessible::isActive());
    lamp.SetOn(true);
    Listener listener;
    lamp.SetOn(false);
    ASSERT_TRUE(listener.WaitFor(QAccessible::StateChanged));
    ASSERT_EQ(listener.Of(QAccessible::StateChanged).size(), 1u);
    EXPECT_FALSE(listener.Of(QAccessible::StateChanged)[0].checked);
}

} // namespace
