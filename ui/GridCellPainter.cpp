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
    // Characters that start right of the cell would only be painted over by the next
    // cell, so only what shows is laid out, and texts that show alike share a layout:
    // the step numbers scrolling by while playing come down to a few leading digits.
    const QString shown = text.left(ShownLength(text));
    if (const auto found = layouts_.constFind(shown); found != layouts_.constEnd())
        return *found;
    if (layouts_.size() >= kMaxLayouts)
        layouts_.clear();
    QStaticText layout(shown);
    layout.setTextFormat(Qt::PlainText);
    layout.prepare(QTransform(), font_);
    return *layouts_.insert(shown, layout);
}

qsizetype GridCellPainter::ShownLength(const QString& text) const
{
    // Text starts one pixel in; a character is dropped once it starts a whole pixel
    // past the cell, so not even its antialiased edge or a negative bearing reaches in.
    // Where a character starts is the sum of the advances before it, each measured once:
    // the texts of the grid ("X", numbers) have no kerning or joined letters to change that.
    qreal start = 0;
    for (qsizetype at = 0; at < text.size();) {
        if (at > 0 && start >= cellWidth_)
            return at;
        const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
        start += Advance(pair ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1)) : text.at(at).unicode());
        at += pair ? 2 : 1;
    }
    return text.size();
}

bool GridCellPainter::FitsWhole(const QString& text) const
{
    // From one pixel in to the cell's right edge.
    qreal end = 1;
    for (qsizetype at = 0; at < text.size(); ++at)
        end += Advance(text.at(at).unicode());
    return end <= cellWidth_;
}

qreal GridCellPainter::Advance(char32_t character) const
{
    if (const auto found = advances_.constFind(character); found != advances_.constEnd())
        return *found;
    if (advances_.size() >= kMaxLayouts)
        advances_.clear();
    return *advances_.insert(character, QFontMetricsF(font_).horizontalAdvance(QString::fromUcs4(&character, 1)));
}
