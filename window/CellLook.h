#pragma once
// What one cell of the step grid shows, decided once for every face: a face only
// paints it, in its own colours and font.

#include <string>

// Which of the face's colour pairs a cell is painted in: the headers', the plain
// cells', or the selection's.
enum class CellTone { Header, Plain, Selected };

// The step numbers and channel headers are headers. A selected cell shows the selection,
// but for the keyboard's cell while the grid has the keyboard, which shows plain under
// its focus frame so that its mark stays readable.
CellTone ToneOfCell(int column, int row, bool selected, bool cursorWithFocus);

struct CellLook {
    // The red bar across it: the step played last.
    bool struck = false;
    // What is written in it; "" for nothing.
    std::string text;
    // Text and background swap colours: every hundredth step number, so the place in a
    // long sequence reads at a glance as it scrolls by.
    bool reversed = false;
    // Drawn only where it fits whole: other text in the first column, cut short, would
    // read as another row's number.
    bool wholeOrNothing = false;

    bool operator==(const CellLook&) const = default;
};

// The red bar's place in a cell of the layout's height (12 pixels at 96 dpi): two pixel rows from the fifth.
inline constexpr int kStruckBarTop = 4;
inline constexpr int kStruckBarHeight = 2;

// The cell at (column, row) holding `cell`; `struck` when it belongs to the step played last.
CellLook LookOfCell(int column, int row, const std::string& cell, bool struck);
