#pragma once
// The step grid's cursor, the same in every face: which channel cell has the
// focus, the rectangle selected from the anchor to it, and where a press, a drag
// or a key moves them. It also lays out the grid: every column 10 px wide and
// every row 11 px high, each followed by a one-pixel line, the header row always
// on top and the step rows scrolled by whole rows below it. A grid line belongs
// to the cell before it, so every pixel of the table is in some cell.

#include "core/CellRect.h"

#include <algorithm>
#include <cstdint>

struct GridCell {
    int column = 1;
    int row = 1;
    bool operator==(const GridCell&) const = default;
};

// The keys the grid moves its cursor with; every other key belongs to the window.
enum class GridKey { Left, Right, Up, Down, PageUp, PageDown, Home, End };

class GridCursor {
public:
    static constexpr int kColumnWidth = 10;
    static constexpr int kRowHeight = 11;
    static constexpr int kLineWidth = 1;
    static constexpr int kColumnPitch = kColumnWidth + kLineWidth;
    static constexpr int kRowPitch = kRowHeight + kLineWidth;

    // A point of the grid as column and line, before any bounds apply: line 0 is
    // the header row, line k > 0 shows row topRow + k - 1. Left of or above the
    // grid gives -1. A face that scales the grid for the screen passes its pitches.
    struct GridPoint {
        int column;
        int line;
    };
    static GridPoint HitTest(int x, int y, int columnPitch = kColumnPitch, int rowPitch = kRowPitch);
    static std::int64_t RowOfLine(int line, int topRow) { return line == 0 ? 0 : std::int64_t{topRow} + line - 1; }
    // Step rows that fit whole below the header row in a grid this high; at least one.
    static int FullStepRows(int height, int rowPitch = kRowPitch) { return height / rowPitch - 1 > 1 ? height / rowPitch - 1 : 1; }
    // Step rows with any part in a view `height` pixels high, below the header row, from
    // `topRow` on: a partly shown bottom row counts, as it is painted.
    static int StepRowsInView(int height, int rowPitch, int rowCount, int topRow)
    {
        const std::int64_t lines = height > 0 ? (std::int64_t{height} + rowPitch - 1) / rowPitch : 0;
        const std::int64_t rows = std::min<std::int64_t>(lines - 1, std::int64_t{rowCount} - topRow);
        return static_cast<int>(std::max<std::int64_t>(rows, 0));
    }
    // The scroll range's end: scrolled to it, the last step is the last whole row in view.
    static int LastTopRow(int rowCount, int fullRows) { return rowCount - fullRows > 1 ? rowCount - fullRows : 1; }
    // The top row that shows `row` whole, moving as little as it can from `topRow`.
    static int TopRowShowing(int row, int topRow, int fullRows);

    // The table's size, header row and column included; the cursor stays within its channel cells.
    void TableChanged(int columnCount, int rowCount);

    CellRect Selection() const;
    GridCell Focus() const { return focus_; }
    // The focus goes to `cell`; the selection runs from the anchor to it when extended,
    // and is the cell alone otherwise.
    void MoveTo(GridCell cell, bool extend);
    GridCell Clamp(std::int64_t column, std::int64_t row) const;
    // Where a key moves the focus; Control with Home and End goes to the first and last step.
    GridCell KeyTarget(GridKey key, bool control, int fullRows) const;
    // Where a left drag points: clamped into channel cells, and at most one row past
    // either edge of the view, so dragging off it scrolls row by row.
    GridCell DragTarget(GridPoint point, int topRow, int fullRows) const;

private:
    int LastChannelColumn() const { return columnCount_ - 1; }
    int LastStepRow() const { return rowCount_ - 1 > 1 ? rowCount_ - 1 : 1; }

    int columnCount_ = 9;
    int rowCount_ = 25;
    GridCell anchor_;
    GridCell focus_;
};
