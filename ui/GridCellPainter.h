#pragma once
// Draws one grid cell the way the grid's default look wants it: the prepared
// background, then the text with its top-left corner one pixel inside the cell.
// Text is not clipped to the cell; what runs past its right edge is meant to be
// covered by the next cell, which the grid paints afterwards.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QRect>
#include <QStaticText>
#include <QString>

class QPainter;

// The colours the grid chose for a cell's state (header, selected, focused or plain).
struct CellColors {
    QColor background;
    QColor text;
};

class GridCellPainter {
public:
    // For cells `cellWidth` pixels wide.
    GridCellPainter(const QFont& font, int cellWidth);

    // Fill and text together: the grid's look when nobody hooks the drawing.
    void Paint(QPainter& painter, const QRect& cell, const QString& text, const CellColors& colors) const;

    // The text's top-left corner lands on (cell.left() + 1, cell.top() + 1), not its baseline,
    // so it sits the same whatever the font's ascent is. The painter's font should be the one
    // given to the constructor.
    void DrawText(QPainter& painter, const QRect& cell, const QString& text, const QColor& color) const;

    // Whether all of `text` fits in the cell, its last character included.
    bool FitsWhole(const QString& text) const;

private:
    const QStaticText& LaidOut(const QString& text) const;
    // How many leading characters of `text` start inside the cell.
    qsizetype ShownLength(const QString& text) const;
    // One character's advance.
    qreal Advance(char32_t character) const;

    QFont font_;
    int cellWidth_;
    // Laying out text costs more than the rest of a cell's painting, and a grid shows the
    // same few texts over and over ("X", the channel numbers, step numbers in view).
    mutable QHash<QString, QStaticText> layouts_;
    mutable QHash<char32_t, qreal> advances_;
};
