#pragma once
// The edits the user makes to the sequence: toggling marks with the mouse,
// inverting or filling the selected cells, and adding or removing the last step.

#include "core/CellRect.h"
#include "core/StepTable.h"

enum class EditButton { Left, Right, Middle };

enum class StepRemoval { Removed, RefusedAtOneStep };

// A cell holding exactly "X" becomes ""; any other text becomes "X".
void ToggleCell(StepTable& table, int column, int row);

// A press of `button` on cell (column, row): left toggles the cell, right the
// whole step, middle the channel in every step. Presses on the header row or
// column, or outside the cells (the grid reports (-1, -1)), change nothing.
// Returns whether anything changed.
bool MouseEdit(StepTable& table, EditButton button, int column, int row);

// Toggles every cell of the rectangle.
void InvertCells(StepTable& table, const CellRect& rect);
// Marks every cell of the rectangle.
void FillCells(StepTable& table, const CellRect& rect);

// Adds a step at the end, showing whatever the table still holds for that row.
void AddStep(StepTable& table);
// Removes the last step but keeps its cells, so adding a step brings it back.
// The sequence never drops below one step: then nothing changes (the window beeps).
[[nodiscard]] StepRemoval RemoveStep(StepTable& table);
