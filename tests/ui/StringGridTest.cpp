#include "ui/StringGrid.h"

#include "core/StepTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The grid at the size the window gives it: 121 x 273, which shows the header
// row, 21 whole step rows and 9 px of a 22nd.
constexpr QSize kGridSize(121, 273);
constexpr int kWholeStepRows = 21;
constexpr int kLinesPainted = 1 + kWholeStepRows + 1;
// Inside the viewport (the scroll bar takes its right edge) but right of the 99 px of columns.
constexpr int kRightOfColumns = 103;

// Centre of the cell in viewport column `column` and line `line` (line 0 is the
// header row), from the grid's 10 x 11 px cells and one-pixel lines.
QPoint Centre(int column, int line)
{
    return {column * 11 + 5, line * 12 + 5};
}

using Cell = std::pair<int, int>;

class StringGridTest : public ::testing::Test {
protected:
    StringGridTest()
    {
        grid.resize(kGridSize);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
    }

    QWidget* view() { return grid.viewport(); }

    void Click(int column, int line, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view(), button, modifiers, Centre(column, line));
    }

    void Keys(std::initializer_list<Qt::Key> keys, Qt::KeyboardModifiers modifiers = {})
    {
        for (const Qt::Key key : keys)
            QTest::keyClick(&grid, key, modifiers);
    }

    static std::vector<Cell> Presses(const QSignalSpy& spy, Qt::MouseButton button)
    {
        std::vector<Cell> cells;
        for (const auto& arguments : spy) {
            EXPECT_EQ(arguments.at(0).value<Qt::MouseButton>(), button);
            cells.emplace_back(arguments.at(1).toInt(), arguments.at(2).toInt());
        }
        return cells;
    }

    StepTable table{25};
    StringGrid grid{table};
};

TEST_F(StringGridTest, MouseToCellMapsPixelsToCells)
{
    struct Case {
        QPoint point;
        Cell cell;
    };
    const Case cases[] = {
        {{5, 5}, {0, 0}},       // the corner header cell
        {{16, 5}, {1, 0}},      // channel header
        {{5, 17}, {0, 1}},      // step number
        {{11, 12}, {1, 1}},     // first pixel of cell (1, 1)
        {{10, 11}, {0, 0}},     // grid lines belong to the cell before them
        {{98, 17}, {8, 1}},     // last column's line
        {{99, 17}, {-1, -1}},   // right of the columns
        {{16, 11}, {1, 0}},
        {{16, 23}, {1, 1}},
        {{16, 24}, {1, 2}},
        {{16, 21 * 12 + 5}, {1, 21}},  // last whole row
        {{16, 272}, {1, 22}},   // the partly shown row still takes clicks
        {{16, 273}, {-1, -1}},  // below the viewport
        {{-1, 5}, {-1, -1}},
        {{5, -1}, {-1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.MouseToCell(c.point), c.cell) << c.point.x() << "," << c.point.y();
}

TEST_F(StringGridTest, MouseToCellEndsWithTheTable)
{
    table.SetRowCount(3);
    grid.TableChanged();
    EXPECT_EQ(grid.MouseToCell(Centre(4, 2)), Cell(4, 2));
    EXPECT_EQ(grid.MouseToCell(Centre(4, 3)), Cell(-1, -1));
    EXPECT_EQ(grid.verticalScrollBar()->maximum(), 1);
}

TEST_F(StringGridTest, LeftClicksShiftClicksAndDragsSelectChannelCells)
{
    EXPECT_EQ(grid.Selection(), (CellRect{1, 1, 1, 1}));

    Click(3, 5);
    EXPECT_EQ(grid.Selection(), (CellRect{3, 5, 3, 5}));
    EXPECT_EQ(grid.FocusedCell(), Cell(3, 5));

    Click(5, 2, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(grid.Selection(), (CellRect{3, 2, 5, 5}));
    EXPECT_EQ(grid.FocusedCell(), Cell(5, 2));

    // Clicks on headers or outside the cells leave the selection alone.
    Click(0, 7);
    Click(6, 0);
    QTest::mouseClick(view(), Qt::LeftButton, {}, QPoint(kRightOfColumns, 30));
    EXPECT_EQ(grid.Selection(), (CellRect{3, 2, 5, 5}));

    QTest::mousePress(view(), Qt::LeftButton, {}, Centre(2, 2));
    QTest::mouseMove(view(), Centre(3, 4));
    QTest::mouseMove(view(), Centre(4, 6));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, Centre(4, 6));
    EXPECT_EQ(grid.Selection(), (CellRect{2, 2, 4, 6}));

    // Dragging over the headers and past the columns stops at the channel cells.
    QTest::mousePress(view(), Qt::LeftButton, {}, Centre(3, 3));
    QTest::mouseMove(view(), Centre(0, 0));
    EXPECT_EQ(grid.Selection(), (CellRect{1, 1, 3, 3}));
    QTest::mouseMove(view(), QPoint(kRightOfColumns, Centre(0, 4).y()));
    EXPECT_EQ(grid.Selection(), (CellRect{3, 3, 8, 4}));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, QPoint(kRightOfColumns, Centre(0, 4).y()));

    // Moving with no button held does not drag.
    QTest::mouseMove(view(), Centre(6, 8));
    EXPECT_EQ(grid.Selection(), (CellRect{3, 3, 8, 4}));
}

TEST_F(StringGridTest, DraggingBelowTheViewScrollsRowByRow)
{
    QTest::mousePress(view(), Qt::LeftButton, {}, Centre(2, 20));
    QTest::mouseMove(view(), QPoint(Centre(2, 0).x(), 300));
    EXPECT_EQ(grid.TopRow(), 2);
    EXPECT_EQ(grid.Selection(), (CellRect{2, 20, 2, 22}));
    QTest::mouseMove(view(), QPoint(Centre(2, 0).x(), 301));
    EXPECT_EQ(grid.TopRow(), 3);
    EXPECT_EQ(grid.Selection(), (CellRect{2, 20, 2, 23}));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, QPoint(Centre(2, 0).x(), 301));
}

TEST_F(StringGridTest, KeysMoveAndExtendTheSelectionWithinChannelCells)
{
    Keys({Qt::Key_Left, Qt::Key_Up});
    EXPECT_EQ(grid.Selection(), (CellRect{1, 1, 1, 1}));

    Keys({Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down});
    EXPECT_EQ(grid.Selection(), (CellRect{4, 3, 4, 3}));

    Keys({Qt::Key_Right, Qt::Key_Down}, Qt::ShiftModifier);
    EXPECT_EQ(grid.Selection(), (CellRect{4, 3, 5, 4}));
    Keys({Qt::Key_Left, Qt::Key_Left, Qt::Key_Up, Qt::Key_Up}, Qt::ShiftModifier);
    EXPECT_EQ(grid.Selection(), (CellRect{3, 2, 4, 3}));

    Keys({Qt::Key_Down});
    EXPECT_EQ(grid.Selection(), (CellRect{3, 3, 3, 3}));

    Keys({Qt::Key_End});
    Keys({Qt::Key_Right});
    Keys({Qt::Key_End}, Qt::ControlModifier);
    Keys({Qt::Key_Down, Qt::Key_PageDown});
    EXPECT_EQ(grid.Selection(), (CellRect{8, 24, 8, 24}));
    EXPECT_EQ(grid.TopRow(), 4);

    Keys({Qt::Key_Home}, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(grid.Selection(), (CellRect{8, 1, 8, 24}));
    EXPECT_EQ(grid.TopRow(), 1);
}

TEST_F(StringGridTest, ArrowsScrollToKeepTheFocusedCellInView)
{
    for (int i = 0; i < kWholeStepRows; ++i)
        Keys({Qt::Key_Down});
    EXPECT_EQ(grid.FocusedCell(), Cell(1, 22));
    EXPECT_EQ(grid.TopRow(), 2);
    EXPECT_EQ(grid.MouseToCell(Centre(1, kWholeStepRows)), Cell(1, 22));

    for (int i = 0; i < kWholeStepRows; ++i)
        Keys({Qt::Key_Up});
    EXPECT_EQ(grid.FocusedCell(), Cell(1, 1));
    EXPECT_EQ(grid.TopRow(), 1);
}

TEST_F(StringGridTest, EscapeAndOtherKeysAreLeftToTheWindow)
{
    std::vector<std::pair<int, int>> toggled;
    QObject::connect(&grid, &StringGrid::CellToggled, [&](int column, int row) { toggled.emplace_back(column, row); });
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_X, Qt::NoModifier}, {Qt::Key_Space, Qt::ShiftModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&grid, &press);
        EXPECT_FALSE(press.isAccepted()) << key;
    }
    EXPECT_EQ(grid.Selection(), (CellRect{1, 1, 1, 1}));
    EXPECT_TRUE(toggled.empty());
    // Space alone asks for the focused cell to turn, and only that: the window decides.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&grid, &space);
    EXPECT_TRUE(space.isAccepted());
    EXPECT_EQ(toggled, (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST_F(StringGridTest, EveryPressIsReportedWithItsCellAndOnlyLeftMovesTheSelection)
{
    Click(2, 2);
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        QSignalSpy spy(&grid, &StringGrid::CellMouseDown);
        Click(3, 5, button);
        Click(0, 4, button);
        Click(5, 0, button);
        QTest::mouseClick(view(), button, {}, QPoint(kRightOfColumns, 30));
        EXPECT_EQ(Presses(spy, button), (std::vector<Cell>{{3, 5}, {0, 4}, {5, 0}, {-1, -1}})) << button;
        const CellRect expected = button == Qt::LeftButton ? CellRect{3, 5, 3, 5} : CellRect{2, 2, 2, 2};
        EXPECT_EQ(grid.Selection(), expected) << button;
        Click(2, 2);
    }
}

TEST_F(StringGridTest, DoubleClickCountsAsTwoPressesWithoutMovingTheSelection)
{
    QSignalSpy spy(&grid, &StringGrid::CellMouseDown);
    // Through the window, as the platform delivers it: press, release, double click, release.
    QTest::mouseDClick(grid.windowHandle(), Qt::LeftButton, {}, view()->mapTo(&grid, Centre(4, 6)));
    EXPECT_EQ(Presses(spy, Qt::LeftButton), (std::vector<Cell>{{4, 6}, {4, 6}}));
    EXPECT_EQ(grid.Selection(), (CellRect{4, 6, 4, 6}));

    // A double-click event on its own (the second press) reports its cell but keeps the selection.
    spy.clear();
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, Centre(7, 9), view()->mapToGlobal(Centre(7, 9)), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &doubleClick);
    EXPECT_EQ(Presses(spy, Qt::LeftButton), (std::vector<Cell>{{7, 9}}));
    EXPECT_EQ(grid.Selection(), (CellRect{4, 6, 4, 6}));
}

TEST_F(StringGridTest, MouseMovesReportTheCellUnderThePointer)
{
    QSignalSpy spy(&grid, &StringGrid::MouseMovedOverCell);
    // Through the window, so the moves arrive as the platform sends them, with no button held.
    for (const QPoint point : {Centre(3, 7), Centre(0, 2), QPoint(kRightOfColumns, 30)})
        QTest::mouseMove(grid.windowHandle(), view()->mapTo(&grid, point));
    ASSERT_EQ(spy.size(), 3);
    EXPECT_EQ(Cell(spy[0][0].toInt(), spy[0][1].toInt()), Cell(3, 7));
    EXPECT_EQ(Cell(spy[1][0].toInt(), spy[1][1].toInt()), Cell(0, 2));
    EXPECT_EQ(Cell(spy[2][0].toInt(), spy[2][1].toInt()), Cell(-1, -1));
}

TEST_F(StringGridTest, ScrollingMovesWholeRowsWithinTheRange)
{
    grid.ScrollTo(grid.TopRow() + 1);
    EXPECT_EQ(grid.TopRow(), 2);
    Click(3, 1);
    EXPECT_EQ(grid.Selection(), (CellRect{3, 2, 3, 2}));
    EXPECT_EQ(grid.MouseToCell(Centre(3, 0)), Cell(3, 0));  // the header row stays

    // 24 steps in 21 whole rows: the top row stops at 4, which shows step 24 last.
    for (int i = 0; i < 10; ++i)
        grid.ScrollTo(grid.TopRow() + 1);
    EXPECT_EQ(grid.TopRow(), 4);
    EXPECT_EQ(grid.MouseToCell(Centre(3, kWholeStepRows)), Cell(3, 24));
    EXPECT_EQ(grid.MouseToCell(Centre(3, kWholeStepRows + 1)), Cell(-1, -1));

    grid.ScrollToTop();
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_EQ(grid.MouseToCell(Centre(3, 1)), Cell(3, 1));
}

TEST_F(StringGridTest, ShrinkingTheTableClampsSelectionAndScroll)
{
    Click(2, 20);
    Keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down});
    Keys({Qt::Key_Right}, Qt::ShiftModifier);
    ASSERT_EQ(grid.Selection(), (CellRect{2, 24, 3, 24}));
    ASSERT_EQ(grid.TopRow(), 4);

    table.SetRowCount(10);
    grid.TableChanged();
    EXPECT_EQ(grid.Selection(), (CellRect{2, 9, 3, 9}));
    EXPECT_EQ(grid.FocusedCell(), Cell(3, 9));
    EXPECT_EQ(grid.TopRow(), 1);

    // With no step at all the selection still names a channel cell.
    table.SetRowCount(1);
    grid.TableChanged();
    EXPECT_EQ(grid.Selection(), (CellRect{2, 1, 3, 1}));
}

TEST_F(StringGridTest, TellsOfOtherRowsChangedCellsAndTheMovingCursor)
{
    int rowsMoved = 0;
    std::vector<CellRect> cellsAltered;
    std::vector<Cell> focusMoved;
    QObject::connect(&grid, &StringGrid::RowsMoved, [&] { ++rowsMoved; });
    QObject::connect(&grid, &StringGrid::CellsAltered, [&](const CellRect& cells) { cellsAltered.push_back(cells); });
    QObject::connect(&grid, &StringGrid::FocusMoved, [&](int column, int row) { focusMoved.emplace_back(column, row); });

    // The cursor within the view: the cells it went to, and the same rows in view.
    Keys({Qt::Key_Right, Qt::Key_Down});
    EXPECT_EQ(focusMoved, (std::vector<Cell>{{2, 1}, {2, 2}}));
    // Losing the keyboard focus leaves the cursor where it was.
    grid.clearFocus();
    EXPECT_EQ(focusMoved, (std::vector<Cell>{{2, 1}, {2, 2}, {2, 2}}));
    EXPECT_EQ(rowsMoved, 0);
    grid.UpdateRows({2, 3});
    EXPECT_EQ(rowsMoved, 0) << "a repaint of rows moves none";

    // Each of these shows other rows; a shrinking table may scroll on the way, so the
    // grid may tell it more than once.
    const std::vector<std::pair<std::string, std::function<void()>>> othersInView = {
        {"scrolled", [&] { grid.ScrollTo(3); }},
        {"resized", [&] { grid.resize(kGridSize - QSize(0, 24)); }},
        {"shrunk", [&] {
             table.SetRowCount(10);
             grid.TableChanged();
         }},
    };
    for (const auto& [what, change] : othersInView) {
        rowsMoved = 0;
        change();
        EXPECT_GT(rowsMoved, 0) << what;
    }

    // The window says only that cells changed: every cell of the table may have.
    cellsAltered.clear();
    rowsMoved = 0;
    grid.CellsChanged();
    EXPECT_EQ(rowsMoved, 0);
    table.SetRowCount(25);
    grid.TableChanged();
    EXPECT_EQ(cellsAltered, (std::vector<CellRect>{{0, 0, 8, 9}, {0, 0, 8, 24}}));
}

TEST_F(StringGridTest, HundredMillionStepsScrollAndHitTestAtTheEnd)
{
    for (const int rowCount : {100'000'001, StepTable::kMaxRowCount}) {
        table.SetRowCount(rowCount);
        grid.TableChanged();
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        const int lastStep = rowCount - 1;
        EXPECT_EQ(grid.TopRow(), lastStep - kWholeStepRows + 1) << rowCount;
        grid.ScrollTo(grid.TopRow() + 1);
        EXPECT_EQ(grid.TopRow(), lastStep - kWholeStepRows + 1) << rowCount;

        Click(5, kWholeStepRows);
        EXPECT_EQ(grid.Selection(), (CellRect{5, lastStep, 5, lastStep})) << rowCount;
        EXPECT_EQ(grid.MouseToCell(Centre(5, kWholeStepRows + 1)), Cell(-1, -1)) << rowCount;
        Keys({Qt::Key_Down, Qt::Key_PageDown});
        EXPECT_EQ(grid.FocusedCell(), Cell(5, lastStep)) << rowCount;
        EXPECT_EQ(grid.CellBounds(5, lastStep), QRect(Centre(5, kWholeStepRows) - QPoint(5, 5), QSize(10, 11)));
        grid.RepaintNow();

        Keys({Qt::Key_Home}, Qt::ControlModifier);
        EXPECT_EQ(grid.TopRow(), 1);
    }
}

// Records every hook call of one synchronous repaint.
struct HookLog {
    std::multiset<Cell> cells;
    std::map<Cell, CellColors> colors;
};

TEST_F(StringGridTest, HookPaintsOnlyTheCellsInView)
{
    HookLog log;
    grid.SetDrawCellHook([&log](QPainter&, int column, int row, const QRect&, const CellColors&) { log.cells.insert({column, row}); });

    for (const int rowCount : {25, 100'000'001}) {
        table.SetRowCount(rowCount);
        grid.TableChanged();
        grid.verticalScrollBar()->setValue(rowCount / 2);
        const int top = grid.TopRow();
        log.cells.clear();
        grid.RepaintNow();

        std::multiset<Cell> expected;
        for (int column = 0; column < 9; ++column) {
            expected.insert({column, 0});
            for (int row = top; row < top + kLinesPainted - 1 && row < rowCount; ++row)
                expected.insert({column, row});
        }
        EXPECT_EQ(log.cells, expected) << rowCount;
    }
}

TEST_F(StringGridTest, HookGetsColoursForTheCellState)
{
    Click(2, 2);
    Click(3, 3, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_TRUE(grid.hasFocus());

    HookLog log;
    grid.SetDrawCellHook([&log](QPainter&, int column, int row, const QRect&, const CellColors& colors) { log.colors[{column, row}] = colors; });
    const QPalette& palette = grid.palette();
    const QColor header = palette.color(QPalette::Button);
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor base = palette.color(QPalette::Base);

    grid.RepaintNow();
    EXPECT_EQ(log.colors.at({0, 0}).background, header);
    EXPECT_EQ(log.colors.at({3, 0}).background, header);
    EXPECT_EQ(log.colors.at({0, 3}).background, header);
    EXPECT_EQ(log.colors.at({2, 2}).background, highlight);
    EXPECT_EQ(log.colors.at({2, 2}).text, palette.color(QPalette::HighlightedText));
    EXPECT_EQ(log.colors.at({3, 3}).background, base);  // focused while the grid has focus
    EXPECT_EQ(log.colors.at({4, 4}).background, base);
    EXPECT_EQ(log.colors.at({4, 4}).text, palette.color(QPalette::Text));

    grid.clearFocus();
    grid.RepaintNow();
    EXPECT_EQ(log.colors.at({3, 3}).background, highlight);
}

TEST_F(StringGridTest, DefaultDrawingShowsTheCellText)
{
    table.SetCells(4, 2, "X");
    table.RenumberSteps();
    Click(8, 20);  // keep the selection away from the cells looked at
    const QImage image = grid.viewport()->grab().toImage();
    const auto darkPixels = [&image](const QRect& cell) {
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                count += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        return count;
    };
    EXPECT_GT(darkPixels(grid.CellBounds(4, 2)), 3);
    EXPECT_EQ(darkPixels(grid.CellBounds(5, 2)), 0);
    EXPECT_GT(darkPixels(grid.CellBounds(0, 2)), 3);  // step number
}

} // namespace

namespace {

// Counts the paint events a widget gets.
struct PaintCounter : QObject {
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int paints = 0;
};

} // namespace

TEST_F(StringGridTest, TheScrollBarRepaintsOnlyWhenItsHandleMoves)
{
    table.SetRowCount(50'000'001);
    grid.TableChanged();
    QScrollBar* bar = grid.verticalScrollBar();
    grid.ScrollTo(16);  // off the top, which shows
    QApplication::processEvents();
    PaintCounter counter;
    bar->installEventFilter(&counter);
    // Following playback a frame's worth of steps at a time moves the handle by nothing.
    for (int frame = 2; frame <= 20; ++frame) {
        grid.ScrollTo(frame * 16);
        QApplication::processEvents();
    }
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(grid.TopRow(), 320);
    // Far enough, the handle moves and is shown where it is; and so is the bar at its end.
    grid.ScrollTo(25'000'000);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    grid.ScrollTo(bar->maximum());
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 2);
    grid.ScrollTo(bar->maximum() - 1);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 3) << "leaving the end shows too";
}
