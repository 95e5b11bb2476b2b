#include "ui/LoudnessStripView.h"

#include "ui/StringGrid.h"
#include "window/LoudnessStrip.h"
#include "window/WindowTexts.h"

#include <QPainter>

namespace {

// The bar's margin above and below inside its row, so neighbouring rows read apart.
constexpr int kBarMargin = 2;

} // namespace

LoudnessStripView::LoudnessStripView(const StringGrid& grid, Levels levels, QWidget* parent)
    : QWidget(parent)
    , grid_(grid)
    , levels_(std::move(levels))
{
    setAccessibleName(QString::fromUtf8(kLoudnessStripName));
    // The rows in view are others after a scroll, a resize or a change of the step count.
    connect(&grid_, &StringGrid::RowsMoved, this, qOverload<>(&QWidget::update));
}

QRect LoudnessStripView::RowBounds(int row) const
{
    const QRect cell = grid_.CellBounds(0, row);
    if (cell.isEmpty())
        return {};
    // The grid's viewport, as placed in this strip's parent: the rows line up across.
    const QPoint top = grid_.viewport()->mapTo(parentWidget(), cell.topLeft()) - pos();
    return QRect(0, top.y(), width(), cell.height()).intersected(rect());
}

QRect LoudnessStripView::BarBounds(int row, std::uint8_t level) const
{
    const QRect bounds = RowBounds(row);
    if (bounds.isEmpty())
        return {};
    const QRect inside = bounds.adjusted(1, kBarMargin, -1, -kBarMargin);
    return QRect(inside.left(), inside.top(), LoudnessStrip::BarLength(level, inside.width()), inside.height());
}

void LoudnessStripView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const int first = grid_.TopRow();
    const int rows = grid_.StepRowsInView();
    const std::vector<std::uint8_t> levels = levels_(first, rows);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const QRect bar = BarBounds(first + static_cast<int>(i), levels[i]);
        if (!bar.isEmpty())
            painter.fillRect(bar, BarColor());
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
