/*
 * Checks GridCellPainter against plain QPainter text drawing. The same text is drawn both ways on
 * white images of equal size with the same font, and the pixels inside the cell must match
 * exactly. A second test checks FitsWhole around the width at which a two-digit number just fits.
 */
#include "ui/GridCellPainter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A size in pixels, not points, keeps the text the same height whatever the screen's resolution.
QFont SmallFont()
{
    QFont font("Arial");
    font.setPixelSize(8);
    return font;
}

// What drawing `text` untrimmed with its top-left corner at (left + 1, top + 1) leaves in `cell`.
QImage PlainlyDrawn(const QString& text, const QRect& cell, QSize imageSize)
{
    QImage image(imageSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(SmallFont());
    painter.setPen(Qt::black);
    // drawText takes the baseline, so the ascent is added to the top edge: for the cell at (11,
    // 12) the text starts at x 12 with its baseline at 13 plus the ascent.
    painter.drawText(QPoint(cell.left() + 1, cell.top() + 1 + QFontMetrics(SmallFont()).ascent()), text);
    painter.end();
    return image.copy(cell);
}

QImage DrawnByCellPainter(const QString& text, const QRect& cell, QSize imageSize)
{
    const GridCellPainter cellPainter(SmallFont(), cell.width());
    QImage image(imageSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(SmallFont());
    cellPainter.Paint(painter, cell, text, {Qt::white, Qt::black});
    painter.end();
    return image.copy(cell);
}

TEST(GridCellPainter, TextInsideTheCellLooksAsIfDrawnWhole)
{
    const QSize imageSize(80, 30);
    const QRect cell(11, 12, 10, 11);
    for (const QString text : {"X", "7", "24", "12345678", "2147483646"}) {
        const QImage expected = PlainlyDrawn(text, cell, imageSize);
        EXPECT_EQ(DrawnByCellPainter(text, cell, imageSize), expected) << text.toStdString();
        // Without this, two blank cells would count as a match.
        EXPECT_NE(expected, DrawnByCellPainter("", cell, imageSize)) << text.toStdString();
    }
}

TEST(GridCellPainter, TellsWhetherATextFitsWhole)
{
    const QFontMetricsF metrics(SmallFont());
    // The 1 is the gap left of the text, and rounding up keeps a fractional advance from making
    // "10" too wide. "100" needs one more digit and no longer fits.
    const int width = static_cast<int>(std::ceil(1 + metrics.horizontalAdvance("10")));
    const GridCellPainter cellPainter(SmallFont(), width);
    for (const QString text : {"", "9", "10", "99"})
        EXPECT_TRUE(cellPainter.FitsWhole(text)) << text.toStdString();
    for (const QString text : {"100", "109", "2147483646"})
        EXPECT_FALSE(cellPainter.FitsWhole(text)) << text.toStdString();
}

} // namespace
