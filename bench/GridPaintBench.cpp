// How much a repaint and a hit-test of the step grid cost with the start-up
// sequence and with a hundred million steps scrolled to the middle. Both should
// cost the same: only the rows in view are touched.
#include "bench/Bench.h"

#include "core/StepTable.h"
#include "ui/StringGrid.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kGridWidth = 121;
constexpr int kGridHeight = 273;
constexpr int kPaintRuns = 2000;
constexpr int kHitTestRuns = 2'000'000;
// Each figure is the fastest of several averages, which keeps out the moments
// when another process had the CPU.
constexpr int kRounds = 5;

// Marks a pattern into the rows around `firstRow`, enough to fill the view.
void MarkRowsFrom(StepTable& table, int firstRow)
{
    for (int row = firstRow; row < firstRow + 30 && row < table.RowCount(); ++row)
        table.ByteToStep(row * 37, row);
}

template <typename Work>
double FastestAverageSeconds(int runs, Work work)
{
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int run = 0; run < runs; ++run)
            work(run);
        best = std::min(best, bench::SecondsSince(start) / runs);
    }
    return best;
}

struct GridFigures {
    double paintMicroseconds;
    double hookedPaintMicroseconds;
    double hitTestNanoseconds;
};

// What the window's hook does: fill, a red bar through one step, the text.
StringGrid::DrawCellHook WindowLikeHook(const StepTable& table, const StringGrid& grid, int barRow)
{
    return [&table, &grid, barRow](QPainter& painter, int column, int row, const QRect& cell, const CellColors& colors) {
        painter.fillRect(cell, colors.background);
        if (row == barRow && column > 0) {
            painter.setPen(Qt::red);
            painter.drawLine(cell.left(), cell.top() + 4, cell.right(), cell.top() + 4);
            painter.drawLine(cell.left(), cell.top() + 5, cell.right(), cell.top() + 5);
        }
        grid.CellPainter().DrawText(painter, cell, QString::fromStdString(table.Cells(column, row)), colors.text);
    };
}

GridFigures Measure(int rowCount, int TopRow)
{
    StepTable table(rowCount);
    table.RenumberSteps();
    StringGrid grid(table);
    grid.resize(kGridWidth, kGridHeight);
    grid.show();
    QApplication::processEvents();
    grid.verticalScrollBar()->setValue(TopRow);
    MarkRowsFrom(table, grid.TopRow());
    grid.TableChanged();

    GridFigures figures{};
    figures.paintMicroseconds = FastestAverageSeconds(kPaintRuns, [&grid](int) { grid.RepaintNow(); }) * 1e6;
    grid.SetDrawCellHook(WindowLikeHook(table, grid, grid.TopRow() + 3));
    figures.hookedPaintMicroseconds = FastestAverageSeconds(kPaintRuns, [&grid](int) { grid.RepaintNow(); }) * 1e6;

    // Sweep the points of the whole viewport so every branch of the hit-test is taken.
    const int width = grid.viewport()->width();
    const int height = grid.viewport()->height();
    long long checksum = 0;
    figures.hitTestNanoseconds = FastestAverageSeconds(kHitTestRuns, [&](int run) {
                                     const auto [column, row] = grid.MouseToCell(QPoint(run % width, (run / width) % height));
                                     checksum += column + row;
                                 }) *
                                 1e9;
    if (checksum == 0)
        std::printf("(no cell was hit)\n");
    return figures;
}

// The cost follows the rows in view, not the sequence's length; the slack is for the
// noise of timing a few microseconds.
constexpr double kLengthRatioTarget = 1.5;

void ReportAgainstLength(const char* what, double small, double huge, const char* unit)
{
    std::printf("%s, 24 steps: %.1f %s; 100M steps: %.1f %s\n", what, small, unit, huge, unit);
    const double ratio = huge / small;
    bench::Report("  100M steps / 24 steps", ratio, "x", "at most 1.5x: only the rows in view cost", ratio <= kLengthRatioTarget);
}

const bench::Register kGridPaint("grid-paint", [] {
    // The start-up view, and the middle of a sequence loaded from a large pattern file.
    const GridFigures small = Measure(25, 1);
    const GridFigures huge = Measure(100'000'001, 50'000'000);
    ReportAgainstLength("grid paint", small.paintMicroseconds, huge.paintMicroseconds, "us");
    ReportAgainstLength("grid paint with a window-like draw-cell hook", small.hookedPaintMicroseconds, huge.hookedPaintMicroseconds, "us");
    ReportAgainstLength("grid MouseToCell", small.hitTestNanoseconds, huge.hitTestNanoseconds, "ns");
});

} // namespace
