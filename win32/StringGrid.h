#pragma once
// The step grid, painted with GDI: shows a StepTable (not owned) with its header
// row and column, scrolls by whole rows, keeps the cursor and selection of
// GridCursor, and reports presses and moves so the window can edit the table.
// At 96 dpi every cell is 10 x 11 pixels with one-pixel lines; other screens scale it.

#include "core/Editing.h"
#include "core/StepTable.h"
#include "win32/AccessibleControl.h"
#include "window/GridCursor.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <initializer_list>

class StringGrid {
public:
    StringGrid(const StepTable& table, HWND parent, int id);
    ~StringGrid();
    StringGrid(const StringGrid&) = delete;
    StringGrid& operator=(const StringGrid&) = delete;

    HWND Handle() const { return hwnd_; }

    // Every press of a mouse button, after the grid's own handling; (-1, -1) outside the cells.
    std::function<void(EditButton button, int column, int row)> onPress;
    std::function<void(int column, int row)> onMove;
    // Space at the cursor's cell, or a screen reader's default action on a cell.
    std::function<void(int column, int row)> onToggle;
    // Any other key pressed in the grid, and whether it comes again from being held down.
    std::function<void(WPARAM key, bool repeated)> onKey;
    // Whether a cell carries the red bar of the step played last.
    std::function<bool(int column, int row)> struck;
    // After a scroll: the rows in view are others.
    std::function<void()> onScrolled;

    // After anything changed the table's row count or cells.
    void TableChanged();
    // After cells changed and the row count did not.
    void CellsChanged();
    void SetDpi(int dpi);

    // (column, row) under a client point; header cells give 0 for their header coordinate,
    // a point in no cell gives (-1, -1).
    std::pair<int, int> MouseToCell(int x, int y) const;
    CellRect Selection() const { return cursor_.Selection(); }
    GridCell Focus() const { return cursor_.Focus(); }
    int TopRow() const { return topRow_; }
    // Step rows with any part in view below the header row: a partly shown bottom row counts.
    int StepRowsInView() const { return StepLinesInView(); }
    // Where row `row` lies across the grid, in client coordinates; empty when not in view.
    RECT RowBounds(int row) const;
    void ScrollTo(int topRow);
    void UpdateRows(std::initializer_list<int> rows);
    void RepaintNow();
    void Invalidate();

    // Paints the grid as it shows now, on any device context (WM_PAINT, WM_PRINTCLIENT).
    void Paint(HDC dc, const RECT& area);

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Press(EditButton button, LPARAM where, bool doubleClick, bool shift);
    void Key(WPARAM key, LPARAM flags);
    void Scroll(int request);
    void MoveCursor(GridCell to, bool extend);
    int FullStepRows() const;
    int ClientHeight() const;
    void UpdateScrollRange();
    // The rows that touch fromY..toY (client pixels), with the grid lines beside them.
    void PaintCells(HDC dc, int width, int fromY, int toY);
    // Where a step cell lies in client coordinates, at the current scroll.
    RECT CellBounds(GridCell cell) const;
    // The channel cells in view, as a screen reader knows them: part ids 1 up, row by row.
    int StepLinesInView() const;
    long PartOf(GridCell cell) const;
    GridCell CellOfPart(long part) const;
    AccessibleParts CellParts();
    void TellFocus();
    void RowsMoved();
    void TellRowsMoved();

    const StepTable& table_;
    HWND hwnd_ = nullptr;
    GridCursor cursor_;
    int topRow_ = 1;
    bool dragging_ = false;
    int columnWidth_ = GridCursor::kColumnWidth;
    int rowHeight_ = GridCursor::kRowHeight;
    int lineWidth_ = GridCursor::kLineWidth;
    HFONT font_ = nullptr;
    int wheelRest_ = 0;
    // What screen readers are told of scrolling, at most once a gap.
    static constexpr UINT_PTR kRowsTimer = 1;
    static constexpr std::chrono::milliseconds kEventGap{250};
    ULONGLONG rowsToldAt_ = 0;
    bool rowsTimerSet_ = false;
};
