/*
 * Pins how a grid cell is drawn: its tone from place, selection and cursor, and its text and marks
 * from the cell's content. Each test walks a table and compares one call's result with the row's
 * expected value. No state passes between rows, so one can be added or moved freely.
 */
#include "window/CellLook.h"

#include <gtest/gtest.h>

TEST(CellLook, TheToneFollowsTheHeadersTheSelectionAndTheKeyboardsCell)
{
    struct Case {
        int column, row;
        bool selected, cursorWithFocus;
        CellTone tone;
    };
    // Row 0 and column 0 give Header even when selected. Elsewhere the cursor beats the selection:
    // {3, 7} selected is Selected, but Plain once the cursor is on it.
    const Case cases[] = {
        {0, 0, false, false, CellTone::Header}, {3, 0, true, false, CellTone::Header},   {0, 7, true, true, CellTone::Header},
        {3, 7, false, false, CellTone::Plain},  {3, 7, true, false, CellTone::Selected}, {3, 7, true, true, CellTone::Plain},
        {3, 7, false, true, CellTone::Plain},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToneOfCell(c.column, c.row, c.selected, c.cursorWithFocus), c.tone) << c.column << ',' << c.row << ' ' << c.selected << c.cursorWithFocus;
}

TEST(CellLook, WhatACellShows)
{
    struct Case {
        const char* what;
        int column, row;
        std::string cell;
        bool struck;
        CellLook look;
    };
    // A step number is shortened only when it matches its own row: 1234 in row 1234 becomes "34",
    // while "6" in row 5 stays whole.
    const Case cases[] = {
        {"a lit channel", 3, 7, "X", false, {false, "X", false, false}},
        {"a dark channel of the step played last", 3, 7, "", true, {true, "", false, false}},
        {"a channel header", 3, 0, "3", false, {false, "3", false, false}},
        {"a step number", 0, 42, "42", false, {false, "42", false, false}},
        {"past 99, the last two digits", 0, 1234, "1234", false, {false, "34", false, false}},
        {"every hundredth, reversed", 0, 700, "700", false, {false, "00", true, false}},
        {"other text where a number would be: whole or nothing", 0, 5, "intro", false, {false, "intro", false, true}},
        {"another row's number: whole or nothing", 0, 5, "6", false, {false, "6", false, true}},
        {"the corner", 0, 0, "", false, {false, "", false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookOfCell(c.column, c.row, c.cell, c.struck), c.look) << c.what;
}
