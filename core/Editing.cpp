#include "core/Editing.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint8_t kAllChannels = 0xFF;

std::uint8_t ChannelMask(int column)
{
    return static_cast<std::uint8_t>(1u << (column - 1));
}

// The rectangle's channel cells, corners in either order. The selection only ever
// covers channel cells; a rectangle reaching into the headers leaves them alone.
CellRect ChannelCells(const CellRect& rect)
{
    return {std::max(std::min(rect.left, rect.right), 1), std::max(std::min(rect.top, rect.bottom), 1),
            std::min(std::max(rect.left, rect.right), StepTable::kChannelCount), std::max(rect.top, rect.bottom)};
}

void ChangeRect(StepTable& table, const CellRect& rect, StepTable::MarkChange change)
{
    const CellRect cells = ChannelCells(rect);
    // Each cell changes on its own, so a whole column at a time gives what cell by cell would.
    for (int c = cells.left; c <= cells.right; ++c)
        table.ChangeMarks(ChannelMask(c), cells.top, cells.bottom, change);
}

} // namespace

void ToggleCell(StepTable& table, int column, int row)
{
    table.SetCells(column, row, table.Cells(column, row) == "X" ? "" : "X");
}

bool MouseEdit(StepTable& table, EditButton button, int column, int row)
{
    if (column <= 0 || row <= 0 || column >= table.ColCount() || row >= table.RowCount())
        return false;
    const int lastStep = table.RowCount() - 1;
    switch (button) {
    case EditButton::Left:
        ToggleCell(table, column, row);
        break;
    case EditButton::Right:
        table.ChangeMarks(kAllChannels, row, row, StepTable::MarkChange::Toggle);
        break;
    case EditButton::Middle:
        table.ChangeMarks(ChannelMask(column), 1, lastStep, StepTable::MarkChange::Toggle);
        break;
    }
    return true;
}

void InvertCells(StepTable& table, const CellRect& rect)
{
    ChangeRect(table, rect, StepTable::MarkChange::Toggle);
}

void FillCells(StepTable& table, const CellRect& rect)
{
    ChangeRect(table, rect, StepTable::MarkChange::Set);
}

void AddStep(StepTable& table)
{
    if (table.RowCount() >= StepTable::kMaxRowCount)
        return;
    table.SetRowCount(table.RowCount() + 1);
    table.RenumberSteps();
}

StepRemoval RemoveStep(StepTable& table)
{
    if (table.RowCount() <= 2)
        return StepRemoval::RefusedAtOneStep;
    table.SetRowCount(table.RowCount() - 1);
    return StepRemoval::Removed;
}
