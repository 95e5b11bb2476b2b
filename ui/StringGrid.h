#pragma once
// The step grid: shows a StepTable (not owned) with one fixed header row and
// column, lets the user select a rectangle of channel cells, and reports
// presses and moves so the window can edit the table.
//
// Layout in viewport pixels: every column is 10 px wide and every row 11 px
// high, each followed by a one-pixel grid line, so cells repeat every 11 px
// across and 12 px down and the nine columns take 99 px. A grid line belongs to
// the cell before it, so every pixel of the 99 px is in some cell.
//
// Scrolling is by whole rows: the vertical scroll bar's value is the top step
// row shown below the header row. Nothing here depends on the row count except
// the scroll range, so a table of a hundred million steps paints and hit-tests
// at the cost of the rows in view.

#include "core/CellRect.h"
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
    static constexpr int kColumnWidth = 10;
    static constexpr int kRowHeight = 11;
    static constexpr int kLineWidth = 1;
    static constexpr int kColumnPitch = kColumnWidth + kLineWidth;
    static constexpr int kRowPitch = kRowHeight + kLineWidth;

    // Called for every cell painted, row by row and left to right, before the
    // grid lines and the focus rectangle. `colors` holds what the cell's state
    // calls for; the hook fills `cellRect` itself, and CellPainter() draws the
    // text as the default look does. The painter's font is the grid font. The
    // hook may change pen and brush but must leave font, clip and transform as
    // it found them: saving and restoring the painter around every cell would
    // cost more than painting it.
    using DrawCellHook = std::function<void(QPainter& painter, int column, int row, const QRect& cellRect, const CellColors& colors)>;

    explicit StringGrid(StepTable& table, QWidget* parent = nullptr);

    // After anything changed the table's row count or cells.
    void TableChanged();

    void SetDrawCellHook(DrawCellHook hook);
    const GridCellPainter& CellPainter() const { return cellPainter_; }

    // (column, row) of the cell under a viewport point; header cells give 0 for
    // their header coordinate, a point in no cell gives (-1, -1).
    std::pair<int, int> MouseToCell(QPoint viewportPos) const;
    // Viewport rectangle of a cell in view (a partly shown bottom row included), otherwise empty.
    QRect CellBounds(int column, int row) const;

    CellRect Selection() const;
    std::pair<int, int> FocusedCell() const { return {focus_.column, focus_.row}; }

    int TopRow() const;
    void ScrollToTop();
    // Puts `topRow` at the top, as far as the scroll range allows.
    void ScrollTo(int topRow);
    void RepaintNow();
    // Repaints just these rows where they are in view, with the next paint: what changes
    // when playback moves on.
    void UpdateRows(std::initializer_list<int> rows);

    QSize sizeHint() const override;

signals:
    // Every press of any button, after the grid's own handling; the second press of a double click too.
    void CellMouseDown(Qt::MouseButton button, int column, int row);
    void MouseMovedOverCell(int column, int row);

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
    struct Cell {
        int column = 1;
        int row = 1;
        bool operator==(const Cell&) const = default;
    };
    // A viewport point as column and line, before any bounds apply: line 0 is
    // the header row, line k > 0 shows row TopRow() + k - 1.
    struct GridPoint {
        int column;
        int line;
    };

    GridPoint HitTest(QPoint viewportPos) const;
    std::int64_t RowOfLine(int line) const;
    int LastChannelColumn() const;
    int LastStepRow() const;
    // Step rows that fit whole below the header row; at least one.
    int FullStepRows() const;
    Cell ClampToChannels(std::int64_t column, std::int64_t row) const;
    // Where a left drag points: clamped into channel cells, and at most one row
    // past either edge of the view so dragging off it scrolls row by row.
    Cell DragTarget(QPoint viewportPos) const;

    void MoveFocus(Cell to, bool extend);
    void ScrollToShow(int row);
    void UpdateScrollRange();
    CellColors ColorsFor(int column, int row, const CellRect& selection) const;
    void PaintArea(QPainter& painter, const QRect& area, const CellRect& selection);
    void DrawGridLines(QPainter& painter, int firstLine, int lastLine) const;

    StepTable& table_;
    GridCellPainter cellPainter_;
    DrawCellHook drawCellHook_;
    Cell anchor_;
    Cell focus_;
    bool dragging_ = false;
};
