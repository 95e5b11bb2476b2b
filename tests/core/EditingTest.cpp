/*
 * Checks the mouse and selection edits on a StepTable by taking a snapshot of its cells, making
 * the edit and comparing. Counting the changed cells, beside checking the expected ones, catches
 * an edit that reaches too far. MixedTable supplies marks, near-marks such as "x" and marks past
 * the last step, since only an exact "X" counts as a mark.
 */
#include "core/Editing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every cell the edits could reach by mistake: the headers, the channels and a
// column and rows past the ends.
std::vector<std::string> Snapshot(const StepTable& table, int rows = 40)
{
    std::vector<std::string> cells;
    // Column by column, so cell (c, r) lands at c * rows + r: column 4, row 2 is at 162 with the
    // default 40 rows. Tests below index with that 40.
    for (int c = 0; c <= StepTable::kColCount; ++c) {
        for (int r = 0; r < rows; ++r)
            cells.push_back(table.Cells(c, r));
    }
    return cells;
}

int ChangedCells(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i] ? 1 : 0;
    return changed;
}

// A table with marks, cells holding other texts, and rows beyond the count.
StepTable MixedTable()
{
    StepTable table;
    table.RenumberSteps();
    table.ByteToStep(0b0000'0011, 7);
    table.ByteToStep(0b1010'0101, 3);
    table.SetCells(4, 5, "x");
    table.SetCells(4, 6, " X ");
    table.SetCells(2, 9, "note");
    // Beyond the 24 steps of a new table, so these marks show whether an edit respects the row
    // count.
    table.ByteToStep(0xFF, 30);
    return table;
}

} // namespace

TEST(Editing, ToggleCellMarksAnythingButAnExactMark)
{
    struct Case { const char* before; const char* after; };
    const Case cases[] = {{"X", ""}, {"", "X"}, {"x", "X"}, {" X", "X"}, {"XX", "X"}, {"note", "X"}};
    for (const auto& [before, after] : cases) {
        StepTable table;
        table.SetCells(3, 5, before);
        ToggleCell(table, 3, 5);
        EXPECT_EQ(table.Cells(3, 5), after) << '"' << before << '"';
    }
}

TEST(Editing, LeftPressTwiceRestoresTheCell)
{
    StepTable table = MixedTable();
    const auto before = Snapshot(table);
    EXPECT_TRUE(MouseEdit(table, EditButton::Left, 3, 5));
    EXPECT_EQ(table.Cells(3, 5), "X");
    EXPECT_EQ(ChangedCells(before, Snapshot(table)), 1);
    // Two presses restore this cell because it starts empty; the "x" at (4, 5) would end empty
    // instead.
    EXPECT_TRUE(MouseEdit(table, EditButton::Left, 3, 5));
    EXPECT_EQ(Snapshot(table), before);
}

TEST(Editing, RightPressInvertsTheWholeStep)
{
    StepTable table = MixedTable();
    const auto before = Snapshot(table);
    EXPECT_TRUE(MouseEdit(table, EditButton::Right, 5, 7));
    // Step 7 held 0b0000'0011; the column pressed does not matter among the channels, as all eight
    // cells flip.
    EXPECT_EQ(table.StepToByte(7), 0b1111'1100);
    EXPECT_EQ(ChangedCells(before, Snapshot(table)), 8);

    // A cell with other text counts as unmarked, so the press marks it.
    MouseEdit(table, EditButton::Right, 1, 6);
    EXPECT_EQ(table.Cells(4, 6), "X");
    // Step 6 had no exact mark in its eight channels, so inverting it marks them all.
    EXPECT_EQ(table.StepToByte(6), 0xFF);
}

TEST(Editing, MiddlePressInvertsTheChannelInEveryStepOnly)
{
    StepTable table = MixedTable();
    const auto before = Snapshot(table);
    EXPECT_TRUE(MouseEdit(table, EditButton::Middle, 4, 2));
    const auto after = Snapshot(table);
    for (int r = 1; r <= 24; ++r) {
        const std::string old = before[static_cast<std::size_t>(4 * 40 + r)];
        EXPECT_EQ(table.Cells(4, r), old == "X" ? "" : "X") << r;
    }
    // One cell per step: even the "x" in row 5 and the " X " in row 6 change, into "X".
    EXPECT_EQ(ChangedCells(before, after), 24);
    // Row 30 lies beyond the count and keeps its mark.
    EXPECT_EQ(table.Cells(4, 30), "X");
}

// The column is flipped in one pass; it must give exactly what flipping cell by cell gives,
// for marks, texts, rows the table has never stored, and a mark far beyond the stored rows.
TEST(Editing, MiddlePressOnALongSequenceMatchesToggleCellByCell)
{
    constexpr int kSteps = 300'000;
    StepTable bulk = MixedTable();
    bulk.ByteToStep(0x55, 100);
    bulk.SetCells(6, 250'000, "X");
    bulk.SetCells(6, 260'000, "far");
    bulk.SetCells(6, 290'000, "X");
    // Row 0 is the header, so 300,000 steps need 300,001 rows.
    bulk.SetRowCount(kSteps + 1);
    StepTable single = bulk;

    MouseEdit(bulk, EditButton::Middle, 6, 1);
    for (int r = 1; r <= kSteps; ++r)
        ToggleCell(single, 6, r);
    // Takes in the header and one row past the last step, where both ways must agree too.
    for (int r = 0; r <= kSteps + 1; ++r) {
        ASSERT_EQ(bulk.Cells(6, r), single.Cells(6, r)) << r;
        ASSERT_EQ(bulk.StepToByte(r), single.StepToByte(r)) << r;
    }
    EXPECT_EQ(bulk.Cells(6, 260'000), "X");
    EXPECT_EQ(bulk.Cells(6, 290'000), "");
}

TEST(Editing, PressesOutsideTheStepsChangeNothing)
{
    struct Press { int column; int row; };
    // In turn: the corner, a step number, a channel header, negative indices, the first row past
    // the 24 steps, a marked row further on, and the column after the eighth channel.
    const Press presses[] = {{0, 0}, {0, 5}, {3, 0}, {-1, -1}, {3, 25}, {3, 30}, {9, 5}};
    for (const auto button : {EditButton::Left, EditButton::Right, EditButton::Middle}) {
        for (const auto& [column, row] : presses) {
            StepTable table = MixedTable();
            const auto before = Snapshot(table);
            EXPECT_FALSE(MouseEdit(table, button, column, row)) << column << "," << row;
            EXPECT_EQ(Snapshot(table), before) << column << "," << row;
        }
    }
}

TEST(Editing, InvertFlipsExactlyTheSelectedCells)
{
    StepTable table = MixedTable();
    const auto before = Snapshot(table);
    InvertCells(table, {2, 3, 4, 6});
    const auto after = Snapshot(table);
    // Three columns by four rows; each cell changes, the " X " at (4, 6) becoming "X".
    EXPECT_EQ(ChangedCells(before, after), 12);
    for (int c = 2; c <= 4; ++c) {
        for (int r = 3; r <= 6; ++r) {
            const std::string old = before[static_cast<std::size_t>(c * 40 + r)];
            EXPECT_EQ(table.Cells(c, r), old == "X" ? "" : "X") << c << "," << r;
        }
    }
    // The selection may have been dragged upwards or leftwards.
    StepTable draggedBack = MixedTable();
    InvertCells(draggedBack, {4, 6, 2, 3});
    EXPECT_EQ(Snapshot(draggedBack), after);
}

TEST(Editing, FillMarksTheSelectedCellsOnly)
{
    StepTable table = MixedTable();
    const auto before = Snapshot(table);
    FillCells(table, {1, 5, 8, 6});
    for (int c = 1; c <= 8; ++c) {
        EXPECT_EQ(table.Cells(c, 5), "X");
        EXPECT_EQ(table.Cells(c, 6), "X");
    }
    EXPECT_EQ(table.Cells(4, 6), "X");
    // All 16 cells count as changed because rows 5 and 6 held no exact "X" before.
    EXPECT_EQ(ChangedCells(before, Snapshot(table)), 16);
}

TEST(Editing, RemoveStepStopsAtOneStepAndAddStepBringsTheRowBack)
{
    // Three rows are the header and two steps, so one removal leaves the smallest table allowed.
    StepTable table(3);
    table.RenumberSteps();
    table.ByteToStep(0x81, 2);
    EXPECT_EQ(RemoveStep(table), StepRemoval::Removed);
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(RemoveStep(table), StepRemoval::RefusedAtOneStep);
    EXPECT_EQ(table.RowCount(), 2);

    AddStep(table);
    EXPECT_EQ(table.RowCount(), 3);
    // The marks of a removed step stay stored beyond the row count and return with the next
    // AddStep.
    EXPECT_EQ(table.StepToByte(2), 0x81);
    EXPECT_EQ(table.Cells(0, 2), "2");
    AddStep(table);
    // Step 3 was never marked, so it comes up empty but numbered.
    EXPECT_EQ(table.StepToByte(3), 0);
    EXPECT_EQ(table.Cells(0, 3), "3");
}
