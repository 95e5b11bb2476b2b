/*
 * Turns pixels, keys and drags into cells, and keeps the anchor and focus that span the selection.
 * HitTest gives a raw point, which DragTarget bounds to the view and then to the table; KeyTarget
 * starts from the focus instead. Both only compute a cell: the cursor moves when MoveTo is given
 * it, and MoveTo stores it unclamped.
 */
#include "window/GridCursor.h"

#include <algorithm>

namespace {

// Division that rounds towards minus infinity, so points left of or above the
// grid land in column or line -1 rather than 0.
int FloorDiv(int value, int divisor)
{
    // With a divisor of 11, -1 gives -(11 / 11) = -1 and -12 gives -(22 / 11) = -2, where plain
    // division would give 0 and -1.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

} // namespace

GridCursor::GridPoint GridCursor::HitTest(int x, int y, int columnPitch, int rowPitch)
{
    return {FloorDiv(x, columnPitch), FloorDiv(y, rowPitch)};
}

int GridCursor::TopRowShowing(int row, int topRow, int fullRows)
{
    if (row < topRow)
        return row;
    // With topRow 5 and 10 full rows, rows 5 to 14 show whole, so row 15 scrolls to 15 - 10 + 1 =
    // 6.
    if (std::int64_t{row} >= std::int64_t{topRow} + fullRows)
        return row - fullRows + 1;
    return topRow;
}

void GridCursor::TableChanged(int columnCount, int rowCount)
{
    columnCount_ = columnCount;
    rowCount_ = rowCount;
    // Both corners are clamped, so a selection shrinks with the table instead of reaching outside
    // it.
    anchor_ = Clamp(anchor_.column, anchor_.row);
    focus_ = Clamp(focus_.column, focus_.row);
}

CellRect GridCursor::Selection() const
{
    return {std::min(anchor_.column, focus_.column), std::min(anchor_.row, focus_.row),
            std::max(anchor_.column, focus_.column), std::max(anchor_.row, focus_.row)};
}

void GridCursor::MoveTo(GridCell cell, bool extend)
{
    focus_ = cell;
    if (!extend)
        anchor_ = cell;
}

GridCell GridCursor::Clamp(std::int64_t column, std::int64_t row) const
{
    // std::clamp needs its low bound no greater than its high one, hence the floor of 1 on the
    // last column.
    return {static_cast<int>(std::clamp<std::int64_t>(column, 1, std::max(1, LastChannelColumn()))),
            static_cast<int>(std::clamp<std::int64_t>(row, 1, LastStepRow()))};
}

GridCell GridCursor::KeyTarget(GridKey key, bool control, int fullRows) const
{
    // 64 bits let a step past the int range reach Clamp without overflowing.
    std::int64_t column = focus_.column;
    std::int64_t row = focus_.row;
    switch (key) {
    case GridKey::Left: --column; break;
    case GridKey::Right: ++column; break;
    case GridKey::Up: --row; break;
    case GridKey::Down: ++row; break;
    case GridKey::PageUp: row -= fullRows; break;
    case GridKey::PageDown: row += fullRows; break;
    case GridKey::Home:
        if (control)
            row = 1;
        else
            column = 1;
        break;
    case GridKey::End:
        if (control)
            row = LastStepRow();
        else
            column = LastChannelColumn();
        break;
    }
    return Clamp(column, row);
}

GridCell GridCursor::DragTarget(GridPoint point, int topRow, int fullRows) const
{
    const std::int64_t top = topRow;
    const std::int64_t row = std::clamp<std::int64_t>(top + point.line - 1, top - 1, top + fullRows);
    return Clamp(point.column, row);
}
