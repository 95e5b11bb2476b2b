#pragma once
// The step grid: shows a StepTable (not owned) with one fixed header row and
// column, lets the user select a rectangle of channel cells, and reports
// presses and moves so the window can edit the table.
//
// Layout in viewport pixels, the cursor and the selection are GridCursor's, the
// same as every face's: cells repeat every 11 px across and 12 px down, so the
// nine columns take 99 px.
//
// Scrolling is by whole rows: the vertical scroll bar's value is the top step
// row shown below the header row. Nothing here depends on the row count except
// the scroll range, so a table of a hundred million steps paints and hit-tests
// at the cost of the rows in view.

#include "core/CellRect.h"
#include "window/GridCursor.h"
#include "ui/GridCellPainter.h"

#include <QAbstractScrollArea>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

class StepTable;

class StringGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int kColumnWidth = GridCursor::kColumnWidth;
    static constexpr int kRowHeight = GridCursor::kRowHeight;
    static constexpr int kLineWidth = GridCursor::kLineWidth;
    static constexpr int kColumnPitch = GridCursor::kColumnPitch;
    static constexpr int kRowPitch = GridCursor::kRowPitch;

    // Called for every cell painted, row by row and left to right, before the
    // grid lines and the focus rectangle. `colors` holds what the cell's state
    // calls for; the hook fills `cellRect` itself, and CellPainter() draws the
    // text as the default look does. The painter's font is the grid font. The
    // hook may change pen and brush but must leave font, clip and transform as
    // it found them: saving and restoring the painter around every cell would
    // cost more than painting it.
    using DrawCellHook = std::function<void(QPainter& painter, int column, int row, const QRect& cellRect, const CellColors& colors)>;

    explicit StringGrid(const StepTable& table, QWidget* parent = nullptr);

    // After anything changed the table's row count or cells.
    void TableChanged();
    // After an edit changed cells but not the row count.
    void CellsChanged();

    const StepTable& Table() const { return table_; }

    void SetDrawCellHook(DrawCellHook hook);
    const GridCellPainter& CellPainter() const { return cellPainter_; }

    // (column, row) of the cell under a viewport point; header cells give 0 for
    // their header coordinate, a point in no cell gives (-1, -1).
    std::pair<int, int> MouseToCell(QPoint viewportPos) const;
    // Viewport rectangle of a cell in view (a partly shown bottom row included), otherwise empty.
    QRect CellBounds(int column, int row) const;

    CellRect Selection() const { return cursor_.Selection(); }
    std::pair<int, int> FocusedCell() const { return {cursor_.Focus().column, cursor_.Focus().row}; }

    int TopRow() const;
    // Step rows with any part in view below the header row: a partly shown bottom row counts.
    int StepRowsInView() const;
    void ScrollToTop();
    // Puts `topRow` at the top, as far as the scroll range allows.
    void ScrollTo(int topRow);
    void RepaintNow();
    // Repaints just these rows where they are in view, with the next paint: what changes
    // when playback moves on.
    void UpdateRows(std::initializer_list<int> rows);

    QSize sizeHint() const override;

    // Asks that the channel cell at (column, row) turn on or off, as Space does on the
    // focused cell: a screen reader's toggle action comes here.
    void ToggleCell(int column, int row) { emit CellToggled(column, row); }

signals:
    // Every press of any button, after the grid's own handling; the second press of a double click too.
    void CellMouseDown(Qt::MouseButton button, int column, int row);
    void MouseMovedOverCell(int column, int row);
    // Space on the focused cell, or ToggleCell: the window decides what turns on or off.
    void CellToggled(int column, int row);

    // What changed in view, for whoever follows the grid without watching its pixels.
    // The rows in view are others: after a scroll, a resize or a change of the table's size.
    void RowsMoved();
    // The cells in `cells` may show other values. After a change whose extent the grid
    // was not told, every cell of the table, headers included.
    void CellsAltered(const CellRect& cells);
    // The cursor moved to (column, row), or the grid gained or lost the keyboard focus.
    void FocusMoved(int column, int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::int64_t RowOfLine(int line) const { return GridCursor::RowOfLine(line, TopRow()); }
    // Step rows that fit whole below the header row; at least one.
    int FullStepRows() const;

    void MoveFocus(GridCell to, bool extend);
    void ScrollToShow(int row);
    void UpdateScrollRange();
    CellColors ColorsFor(int column, int row, const CellRect& selection) const;
    void PaintArea(QPainter& painter, const QRect& area, const CellRect& selection);
    void DrawGridLines(QPainter& painter, int firstLine, int lastLine) const;

    const StepTable& table_;
    GridCellPainter cellPainter_;
    DrawCellHook drawCellHook_;
    GridCursor cursor_;
    bool dragging_ = false;
};
