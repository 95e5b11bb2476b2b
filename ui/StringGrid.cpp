#include "ui/StringGrid.h"

#include "window/CellLook.h"
#include "window/WindowTexts.h"

#include "core/StepTable.h"
#include "ui/FaceFound.h"
#include "ui/StepScrollBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace {

QFont GridFont()
{
    QFont font(QString::fromUtf8(kGridFont));
    font.setPixelSize(8);
    return WithFaceFound(font);
}

CellRect WholeTable(const StepTable& table)
{
    return {0, 0, table.ColCount() - 1, table.RowCount() - 1};
}

} // namespace

StringGrid::StringGrid(const StepTable& table, QWidget* parent)
    : QAbstractScrollArea(parent)
    , table_(table)
    , cellPainter_(GridFont(), kColumnWidth)
{
    setFont(GridFont());
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBar(new StepScrollBar(this));
    // The bar stands in a container of Qt's, see-through unless told otherwise.
    verticalScrollBar()->parentWidget()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The nine columns take 99 px, which leaves room for the bar within the
    // grid's 121 px, so it can come and go without hiding a column.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // Cells and grid lines cover the table; paintEvent fills the rest itself, so Qt need
    // not fill the whole area first (a large fill wakes Qt's painting threads each frame).
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    cursor_.TableChanged(table_.ColCount(), table_.RowCount());
    UpdateScrollRange();
}

void StringGrid::TableChanged()
{
    UpdateScrollRange();
    cursor_.TableChanged(table_.ColCount(), table_.RowCount());
    viewport()->update();
    emit RowsMoved();
    emit CellsAltered(WholeTable(table_));
}

void StringGrid::CellsChanged()
{
    viewport()->update();
    emit CellsAltered(WholeTable(table_));
}

void StringGrid::SetDrawCellHook(DrawCellHook hook)
{
    drawCellHook_ = std::move(hook);
    viewport()->update();
}

std::pair<int, int> StringGrid::MouseToCell(QPoint viewportPos) const
{
    constexpr std::pair<int, int> kNoCell{-1, -1};
    if (!viewport()->rect().contains(viewportPos))
        return kNoCell;
    const GridCursor::GridPoint point = GridCursor::HitTest(viewportPos.x(), viewportPos.y());
    if (point.column < 0 || point.column >= table_.ColCount() || point.line < 0)
        return kNoCell;
    const std::int64_t row = RowOfLine(point.line);
    if (row >= table_.RowCount())
        return kNoCell;
    return {point.column, static_cast<int>(row)};
}

QRect StringGrid::CellBounds(int column, int row) const
{
    if (column < 0 || column >= table_.ColCount() || row < 0 || row >= table_.RowCount())
        return {};
    if (row > 0 && row < TopRow())
        return {};
    const std::int64_t line = row == 0 ? 0 : std::int64_t{row} - TopRow() + 1;
    if (line * kRowPitch >= viewport()->height())
        return {};
    return {column * kColumnPitch, static_cast<int>(line) * kRowPitch, kColumnWidth, kRowHeight};
}

int StringGrid::TopRow() const
{
    return verticalScrollBar()->value();
}

int StringGrid::StepRowsInView() const
{
    return GridCursor::StepRowsInView(viewport()->height(), kRowPitch, table_.RowCount(), TopRow());
}

void StringGrid::ScrollToTop()
{
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void StringGrid::ScrollTo(int topRow)
{
    verticalScrollBar()->setValue(topRow);
}

void StringGrid::RepaintNow()
{
    viewport()->repaint();
}

QSize StringGrid::sizeHint() const
{
    constexpr int kStartupRows = 25;
    return {table_.ColCount() * kColumnPitch + verticalScrollBar()->sizeHint().width(), kStartupRows * kRowPitch};
}

void StringGrid::UpdateRows(std::initializer_list<int> rows)
{
    QRegion region;
    for (const int row : rows) {
        const QRect first = CellBounds(0, row);
        if (!first.isEmpty())
            region += QRect(0, first.top(), viewport()->width(), kRowPitch);
    }
    if (!region.isEmpty())
        viewport()->update(region);
}

void StringGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const CellRect selection = Selection();
    // Each part of the region on its own: two far-apart rows cost two rows, not all between.
    for (const QRect& area : event->region())
        PaintArea(painter, area, selection);
    // Right of the last column and below the last row, the grid shows its background.
    const auto linesInTable = std::int64_t{table_.RowCount()} - TopRow();
    const int tableBottom = static_cast<int>(std::min<std::int64_t>(linesInTable + 1, viewport()->height() / kRowPitch + 1)) * kRowPitch;
    const QRegion outside = event->region() - QRect(0, 0, table_.ColCount() * kColumnPitch, tableBottom);
    for (const QRect& area : outside)
        painter.fillRect(area, palette().color(QPalette::Base));

    if (hasFocus()) {
        const QRect focusRect = CellBounds(cursor_.Focus().column, cursor_.Focus().row);
        if (!focusRect.isEmpty()) {
            painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(focusRect.adjusted(0, 0, -1, -1));
        }
    }
}

void StringGrid::PaintArea(QPainter& painter, const QRect& area, const CellRect& selection)
{
    const int firstColumn = std::max(0, area.left() / kColumnPitch);
    const int lastColumn = std::min(table_.ColCount() - 1, area.right() / kColumnPitch);
    const int firstLine = std::max(0, area.top() / kRowPitch);
    // Line k > 0 shows row TopRow() + k - 1, so the table ends after line RowCount() - TopRow().
    const auto linesInTable = std::int64_t{table_.RowCount()} - TopRow();
    const int lastLine = static_cast<int>(std::min<std::int64_t>(area.bottom() / kRowPitch, linesInTable));
    if (firstColumn > lastColumn || firstLine > lastLine)
        return;

    for (int line = firstLine; line <= lastLine; ++line) {
        const int row = static_cast<int>(RowOfLine(line));
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const QRect rect(column * kColumnPitch, line * kRowPitch, kColumnWidth, kRowHeight);
            const CellColors colors = ColorsFor(column, row, selection);
            if (drawCellHook_) {
                drawCellHook_(painter, column, row, rect, colors);
            } else {
                cellPainter_.Paint(painter, rect, QString::fromStdString(table_.Cells(column, row)), colors);
            }
        }
    }
    DrawGridLines(painter, firstLine, lastLine);
}

void StringGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
    emit RowsMoved();
}

void StringGrid::scrollContentsBy(int, int dy)
{
    // The header row stays put; the step rows move as pixels, so following the player
    // one row a step repaints only the row that comes into view.
    const QRect stepRows(0, kRowPitch, viewport()->width(), viewport()->height() - kRowPitch);
    if (dy != 0 && std::abs(dy) < FullStepRows())
        viewport()->scroll(0, dy * kRowPitch, stepRows);
    else
        viewport()->update();
    emit RowsMoved();
}

void StringGrid::mousePressEvent(QMouseEvent* event)
{
    const auto [column, row] = MouseToCell(event->position().toPoint());
    if (event->button() == Qt::LeftButton && column >= 1 && row >= 1) {
        // No scrolling here: the second press of a double click must land on the same cell.
        MoveFocus(GridCell{column, row}, event->modifiers().testFlag(Qt::ShiftModifier));
        dragging_ = true;
    }
    emit CellMouseDown(event->button(), column, row);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt replaces the second press of a double click by this event; it counts as a
    // press for the window's edits, but leaves the selection where the first press put it.
    const auto [column, row] = MouseToCell(event->position().toPoint());
    emit CellMouseDown(event->button(), column, row);
}

void StringGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (dragging_ && event->buttons().testFlag(Qt::LeftButton)) {
        const GridCell target = cursor_.DragTarget(GridCursor::HitTest(pos.x(), pos.y()), TopRow(), FullStepRows());
        if (target != cursor_.Focus()) {
            MoveFocus(target, true);
            ScrollToShow(target.row);
        }
    }
    const auto [column, row] = MouseToCell(pos);
    emit MouseMovedOverCell(column, row);
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
}

void StringGrid::keyPressEvent(QKeyEvent* event)
{
    GridKey key;
    switch (event->key()) {
    case Qt::Key_Left: key = GridKey::Left; break;
    case Qt::Key_Right: key = GridKey::Right; break;
    case Qt::Key_Up: key = GridKey::Up; break;
    case Qt::Key_Down: key = GridKey::Down; break;
    case Qt::Key_PageUp: key = GridKey::PageUp; break;
    case Qt::Key_PageDown: key = GridKey::PageDown; break;
    case Qt::Key_Home: key = GridKey::Home; break;
    case Qt::Key_End: key = GridKey::End; break;
    case Qt::Key_Space:
        // The focused cell alone, as a check box takes Space; not the selection.
        if (event->modifiers() != Qt::NoModifier) {
            event->ignore();
            return;
        }
        emit CellToggled(cursor_.Focus().column, cursor_.Focus().row);
        return;
    default:
        // Escape and every other key belong to the window.
        event->ignore();
        return;
    }
    const GridCell target = cursor_.KeyTarget(key, event->modifiers().testFlag(Qt::ControlModifier), FullStepRows());
    MoveFocus(target, event->modifiers().testFlag(Qt::ShiftModifier));
    ScrollToShow(target.row);
}

void StringGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    emit FocusMoved(cursor_.Focus().column, cursor_.Focus().row);
}

void StringGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
    emit FocusMoved(cursor_.Focus().column, cursor_.Focus().row);
}

int StringGrid::FullStepRows() const
{
    return GridCursor::FullStepRows(viewport()->height());
}

void StringGrid::MoveFocus(GridCell to, bool extend)
{
    cursor_.MoveTo(to, extend);
    viewport()->update();
    emit FocusMoved(cursor_.Focus().column, cursor_.Focus().row);
}

void StringGrid::ScrollToShow(int row)
{
    const int top = GridCursor::TopRowShowing(row, TopRow(), FullStepRows());
    if (top != TopRow())
        verticalScrollBar()->setValue(top);
}

void StringGrid::UpdateScrollRange()
{
    const int visible = FullStepRows();
    // Scrolled to the end, the last step is the last whole row in view.
    verticalScrollBar()->setRange(1, GridCursor::LastTopRow(table_.RowCount(), visible));
    verticalScrollBar()->setPageStep(visible);
}

CellColors StringGrid::ColorsFor(int column, int row, const CellRect& selection) const
{
    const QPalette& colors = palette();
    const bool cursorWithFocus = column == cursor_.Focus().column && row == cursor_.Focus().row && hasFocus();
    switch (ToneOfCell(column, row, selection.Contains(column, row), cursorWithFocus)) {
    case CellTone::Header:
        return {colors.color(QPalette::Button), colors.color(QPalette::ButtonText)};
    case CellTone::Selected:
        return {colors.color(QPalette::Highlight), colors.color(QPalette::HighlightedText)};
    case CellTone::Plain:
        break;
    }
    return {colors.color(QPalette::Base), colors.color(QPalette::Text)};
}

void StringGrid::DrawGridLines(QPainter& painter, int firstLine, int lastLine) const
{
    const int width = table_.ColCount() * kColumnPitch;
    const int top = firstLine * kRowPitch;
    const int bottom = (lastLine + 1) * kRowPitch;
    const QColor lineColor = palette().color(QPalette::Mid);
    for (int column = 0; column < table_.ColCount(); ++column)
        painter.fillRect(column * kColumnPitch + kColumnWidth, top, kLineWidth, bottom - top, lineColor);
    for (int line = firstLine; line <= lastLine; ++line)
        painter.fillRect(0, line * kRowPitch + kRowHeight, width, kLineWidth, lineColor);
}
