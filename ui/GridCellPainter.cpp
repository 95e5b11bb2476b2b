#include "ui/GridCellPainter.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Enough for every text of many screens of steps; past it the cache starts over.
constexpr qsizetype kMaxLayouts = 1024;

} // namespace

GridCellPainter::GridCellPainter(const QFont& font, int cellWidth)
    : font_(font)
    , cellWidth_(cellWidth)
{
}

void GridCellPainter::Paint(QPainter& painter, const QRect& cell, const QString& text, const CellColors& colors) const
{
    painter.fillRect(cell, colors.background);
    DrawText(painter, cell, text, colors.text);
}

void GridCellPainter::DrawText(QPainter& painter, const QRect& cell, const QString& text, const QColor& color) const
{
    if (text.isEmpty())
        return;
    painter.setPen(color);
    painter.drawStaticText(QPoint(cell.left() + 1, cell.top() + 1), LaidOut(text));
}

const QStaticText& GridCellPainter::LaidOut(const QString& text) const
{
    if (const auto found = layouts_.constFind(text); found != layouts_.constEnd())
        return *found;
    if (layouts_.size() >= kMaxLayouts)
        layouts_.clear();
    // Characters that start right of the cell would only be painted over by the
    // next cell; a step number of nine digits would otherwise cost four times one of two.
    QStaticText layout(text.left(ShownLength(text)));
    layout.setTextFormat(Qt::PlainText);
    layout.prepare(QTransform(), font_);
    return *layouts_.insert(text, layout);
}

qsizetype GridCellPainter::ShownLength(const QString& text) const
{
    // Text starts one pixel in; a character is dropped once it starts a whole pixel
    // past the cell, so not even its antialiased edge or a negative bearing reaches in.
    const QFontMetricsF metrics(font_);
    for (qsizetype length = 1; length < text.size(); ++length) {
        if (text.at(length).isLowSurrogate())
            continue;
        if (metrics.horizontalAdvance(text.left(length)) >= cellWidth_)
            return length;
    }
    return text.size();
}
