#pragma once
// The step grid as assistive technology sees it: a table of the rows in view, with the
// channels' numbers as column headers and each row's step number as its row header,
// and every channel cell checkable, checked while on. See AccessibleStepGrid.cpp.
//
// StepGridAnnouncer tells a listening screen reader what changed: the focused cell as
// the cursor moves, the cells that turned on or off, and that the rows in view are
// others after a scroll or a change of the table's size. It costs one check of
// QAccessible::isActive() per call while nothing listens.

#include "ui/AccessibleEventPacer.h"

#include <cstdint>
#include <vector>

class StringGrid;

class StepGridAnnouncer {
public:
    explicit StepGridAnnouncer(StringGrid& grid);

    // After a scroll, a resize or a change of the table's size. The cells made for rows
    // now out of view go at once, listened to or not.
    void RowsMayHaveMoved()
    {
        if (tableMade_)
            ForgetCellsOutOfView();
        Request(rowsPending_);
    }
    // After an edit or a fill: what turned on or off in view is found by comparing.
    void CellsMayHaveChanged() { Request(cellsPending_); }
    // After the cursor moved or the grid got the keyboard focus.
    void FocusMayHaveMoved() { Request(focusPending_); }

    // Said by the grid's table interface when made: only then can there be cells to drop.
    void TableMade() { tableMade_ = true; }

private:
    // The window of rows the table shows: while it stays the same, a cell keeps its index.
    struct RowWindow {
        int topRow = 0;
        int rows = -1;
        bool operator==(const RowWindow&) const = default;
    };

    void ForgetCellsOutOfView();
    void Request(bool& pending);
    void Announce();
    void AnnounceCellChanges();
    void AnnounceFocus();
    std::vector<std::uint8_t> StepBytesInView(const RowWindow& window) const;

    StringGrid& grid_;
    AccessibleEventPacer pacer_;
    bool tableMade_ = false;
    bool rowsPending_ = false;
    bool cellsPending_ = false;
    bool focusPending_ = false;
    RowWindow announcedWindow_;
    std::vector<std::uint8_t> announcedBytes_;
    // The cell last announced as focused; none (column 0) after the grid lost the focus.
    int announcedFocusColumn_ = 0;
    int announcedFocusRow_ = 0;
};

// Makes the grid's table interface the one QAccessible gives for every StringGrid.
void InstallAccessibleStepGrid();
