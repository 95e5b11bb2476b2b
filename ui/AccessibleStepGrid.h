#pragma once
// The step grid as assistive technology sees it: a table of the rows in view, with the
// channels' numbers as column headers and each row's step number as its row header,
// and every channel cell checkable, checked while on. See AccessibleStepGrid.cpp.

class StringGrid;

// Makes the grid's table interface the one QAccessible gives for every StringGrid, and
// has a listening screen reader told what changes in `grid` for as long as it lives
// (StepGridAnnouncer). Once for each grid, before it is first shown.
void MakeStepGridAccessible(StringGrid& grid);
