/*
 * Pins the grid's cursor arithmetic: pixels to cells, keys and drags to target cells, and
 * scrolling to a top row. KeyTarget and DragTarget only compute a cell; MoveTo moves the focus,
 * and TableChanged sets the limits that targets are held to.
 */
#include "window/GridCursor.h"

#include <gtest/gtest.h>

TEST(GridCursorTest, HitTestPutsEveryPixelInACellAndPointsOutsideAtMinusOne)
{
    struct Case {
        int x, y;
        int column, line;
    };
    // The default cell is 11 wide and 12 high, and division rounds down: x = 98 gives column 8, x
    // = -12 gives -2. Rounding toward zero would put x = -1 into column 0.
    const Case cases[] = {
        {0, 0, 0, 0}, {10, 11, 0, 0}, {11, 12, 1, 1}, {98, 23, 8, 1}, {-1, -1, -1, -1}, {-11, 5, -1, 0}, {-12, 5, -2, 0},
    };
    for (const Case& c : cases) {
        const GridCursor::GridPoint point = GridCursor::HitTest(c.x, c.y);
        EXPECT_EQ(point.column, c.column) << c.x;
        EXPECT_EQ(point.line, c.line) << c.y;
    }
    // Scaled pitches, as a face on a 144-dpi screen uses.
    EXPECT_EQ(GridCursor::HitTest(16, 17, 16, 18).column, 1);
    EXPECT_EQ(GridCursor::HitTest(16, 17, 16, 18).line, 0);
}

TEST(GridCursorTest, KeysMoveTheFocusWithinTheChannelCellsAndShiftExtends)
{
    GridCursor cursor;
    // Both counts include the headers, so the channel cells span columns 1 to 8 and rows 1 to 24.
    cursor.TableChanged(9, 25);
    cursor.MoveTo({3, 5}, false);
    EXPECT_EQ(cursor.KeyTarget(GridKey::Left, false, 10), (GridCell{2, 5}));
    EXPECT_EQ(cursor.KeyTarget(GridKey::PageDown, false, 10), (GridCell{3, 15}));
    // Row 5 less a page of 10 is -5, held at row 1, below the header.
    EXPECT_EQ(cursor.KeyTarget(GridKey::PageUp, false, 10), (GridCell{3, 1}));
    EXPECT_EQ(cursor.KeyTarget(GridKey::End, false, 10), (GridCell{8, 5}));
    EXPECT_EQ(cursor.KeyTarget(GridKey::End, true, 10), (GridCell{3, 24}));
    EXPECT_EQ(cursor.KeyTarget(GridKey::Home, true, 10), (GridCell{3, 1}));

    cursor.MoveTo({1, 1}, false);
    EXPECT_EQ(cursor.KeyTarget(GridKey::Up, false, 10), (GridCell{1, 1}));
    EXPECT_EQ(cursor.KeyTarget(GridKey::Left, false, 10), (GridCell{1, 1}));
    // Passing true keeps the corner set at {1, 1} and moves only the focus.
    cursor.MoveTo({6, 3}, true);
    EXPECT_EQ(cursor.Selection(), (CellRect{1, 1, 6, 3}));

    // Removing steps pulls the cursor back into the table.
    cursor.TableChanged(9, 3);
    EXPECT_EQ(cursor.Focus(), (GridCell{6, 2}));
    EXPECT_EQ(cursor.Selection(), (CellRect{1, 1, 6, 2}));
}

TEST(GridCursorTest, DraggingOffTheViewReachesOneRowPastItsEdges)
{
    GridCursor cursor;
    cursor.TableChanged(9, 101);
    // Rows 20 to 29 in view: far above it points at row 19, far below at row 30.
    EXPECT_EQ(cursor.DragTarget({4, -50}, 20, 10).row, 19);
    EXPECT_EQ(cursor.DragTarget({4, 500}, 20, 10).row, 30);
    EXPECT_EQ(cursor.DragTarget({40, 3}, 20, 10), (GridCell{8, 22}));

    // Scrolls no further than needed: 30 - 10 + 1 = 21 puts row 30 last in view.
    EXPECT_EQ(GridCursor::TopRowShowing(30, 20, 10), 21);
    EXPECT_EQ(GridCursor::TopRowShowing(19, 20, 10), 19);
    EXPECT_EQ(GridCursor::TopRowShowing(25, 20, 10), 20);
    EXPECT_EQ(GridCursor::LastTopRow(101, 10), 91);
    EXPECT_EQ(GridCursor::LastTopRow(5, 10), 1);
}
