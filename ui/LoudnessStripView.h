#pragma once
// The loudness strip beside the step grid: one bar a row, as long as the song is loud
// while that row's step is heard, each row level with the grid's row. What each row shows
// comes from the window model (LoudnessStrip); this only draws it, and follows the grid
// as it scrolls.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class StringGrid;

class LoudnessStripView : public QWidget {
    Q_OBJECT

public:
    // The levels of `rows` step rows from `firstRow` on.
    using Levels = std::function<std::vector<std::uint8_t>(int firstRow, int rows)>;

    // Placed by its owner beside `grid`, at the grid's height.
    LoudnessStripView(const StringGrid& grid, Levels levels, QWidget* parent);

    // Where the grid's row `row` lies in this strip, top to bottom; empty when not in view.
    QRect RowBounds(int row) const;
    // The bar row `row` shows, within RowBounds.
    QRect BarBounds(int row, std::uint8_t level) const;
    static QColor BarColor() { return QColor(0x20, 0x50, 0xa0); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const StringGrid& grid_;
    Levels levels_;
};
