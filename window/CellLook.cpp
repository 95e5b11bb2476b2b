/*
 * Works out what a grid cell shows from its place, text and state alone, remembering nothing
 * between calls.
 */
#include "window/CellLook.h"

#include "window/WindowTexts.h"

CellTone ToneOfCell(int column, int row, bool selected, bool cursorWithFocus)
{
    if (column == 0 || row == 0)
        return CellTone::Header;
    return selected && !cursorWithFocus ? CellTone::Selected : CellTone::Plain;
}

CellLook LookOfCell(int column, int row, const std::string& cell, bool struck)
{
    CellLook look;
    look.struck = struck;
    if (column == 0) {
        // The row's own number, cut to what the narrow column holds.
        if (const std::optional<ShownStepNumber> number = OwnStepNumberShown(row, cell)) {
            look.text = number->digits;
            look.reversed = number->hundredMark;
            return look;
        }
        // Reached only when OwnStepNumberShown gave nothing; the corner cell, in row 0, may still
        // be cut short.
        look.wholeOrNothing = row > 0;
    }
    look.text = cell;
    return look;
}
