/*
 * Fixes how a step table turns cells into bytes, stores them and lets them be read in place.
 * Column 0 holds step numbers, and columns 1 to 8 are the channels, column c giving bit c - 1.
 * Cells may be written beyond the row count and are kept, so several tests bound the storage as
 * well as checking the content. A PinnedSteps object holds a table's step bytes where they lie:
 * edits show through it, while replacing, resizing or destroying the table under it ends the
 * program.
 */
#include "core/PinnedSteps.h"
#include "core/StepTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

TEST(StepTable, FreshTableHasTwentyFourEmptySteps)
{
    const StepTable table;
    EXPECT_EQ(table.RowCount(), 25);
    EXPECT_EQ(table.ColCount(), 9);
    // Both loops run past the table's 25 rows and 9 columns: reading outside gives an empty cell
    // or a zero byte, not an error.
    for (int r = 0; r < 40; ++r) {
        EXPECT_EQ(table.StepToByte(r), 0) << r;
        for (int c = 0; c < 12; ++c)
            EXPECT_EQ(table.Cells(c, r), "");
    }
}

TEST(StepTable, StepByteFollowsChannelBits)
{
    StepTable table;
    table.SetCells(1, 3, "X");
    table.SetCells(8, 3, "X");
    // Column 1 is bit 0 and column 8 is bit 7, so the byte is 1 + 128 = 129.
    EXPECT_EQ(table.StepToByte(3), 129);
    for (int c = 1; c <= 8; ++c)
        table.SetCells(c, 4, "X");
    EXPECT_EQ(table.StepToByte(4), 255);

    table.ByteToStep(5, 6);
    EXPECT_EQ(table.Cells(1, 6), "X");
    EXPECT_EQ(table.Cells(2, 6), "");
    EXPECT_EQ(table.Cells(3, 6), "X");
    EXPECT_EQ(table.StepToByte(6), 5);
}

TEST(StepTable, ByteToStepAndStepToByteAreInversesOnEveryRowKind)
{
    StepTable table;
    // A step, a row beyond the count, the header row and a row far away.
    for (const int row : {1, 24, 30, 0, 500'000'000}) {
        // The row is not cleared between values, so each write must also remove the marks of the
        // one before: going from 127 to 128 clears seven channels and sets one.
        for (int v = 0; v < 256; ++v) {
            table.ByteToStep(v, row);
            ASSERT_EQ(table.StepToByte(row), v) << "row " << row;
        }
    }
}

TEST(StepTable, ByteToStepUsesTheLowByteOnly)
{
    struct Case { int value; std::uint8_t byte; };
    const Case cases[] = {{256, 0}, {-1, 255}, {-255, 1}, {-128, 128}, {0x1F0, 0xF0}, {INT32_MIN, 0}};
    StepTable table;
    for (const auto& [value, byte] : cases) {
        // Starting from 0xAA shows that the second write took place: 256 has to leave 0, and a
        // write that was skipped would leave 0xAA.
        table.ByteToStep(0xAA, 2);
        table.ByteToStep(value, 2);
        EXPECT_EQ(table.StepToByte(2), byte) << value;
    }
}

TEST(StepTable, StepToByteTrimsBlanksAndControlCharacters)
{
    StepTable table;
    table.SetCells(1, 2, " \t\r\n");
    table.SetCells(2, 2, " x ");
    table.SetCells(3, 2, "\x01Y\x7f");
    // Channel 1 is empty once trimmed, while channels 2 and 3 still hold a letter, which gives
    // bits 1 and 2.
    EXPECT_EQ(table.StepToByte(2), 0b110);
    // The lamps only light for an exact mark.
    EXPECT_EQ(table.MarkBits(2), 0);
    EXPECT_EQ(table.Cells(2, 2), " x ");

    // Writing a byte replaces the whole row, texts included: bit 1 of the value 1 is clear, so the
    // " x " in channel 2 goes.
    table.ByteToStep(1, 2);
    EXPECT_EQ(table.Cells(1, 2), "X");
    EXPECT_EQ(table.Cells(2, 2), "");
    EXPECT_EQ(table.StepToByte(2), 1);
}

TEST(StepTable, CellsOutsideTheCountAreKept)
{
    StepTable table;
    for (int r = 10; r <= 24; ++r)
        table.ByteToStep(r, r);
    // Shrinking moves the end of the table and erases nothing, so rows 10 to 24 read as before
    // once the count covers them again.
    table.SetRowCount(10);
    table.ByteToStep(0x42, 30);
    EXPECT_EQ(table.RowCount(), 10);
    table.SetRowCount(31);
    for (int r = 10; r <= 24; ++r)
        EXPECT_EQ(table.StepToByte(r), r);
    EXPECT_EQ(table.StepToByte(30), 0x42);
}

TEST(StepTable, FarRowsKeepTheirMarksWhenTheTableGrowsOverThem)
{
    StepTable table;
    table.SetCells(4, 3'000'000, "X");
    table.SetCells(5, 3'000'000, "note");
    EXPECT_EQ(table.StepToByte(3'000'000), 0b11000);
    // One byte for every row up to 3,000,000 would take almost three times this bound, so a far
    // row has to be kept apart from the dense ones.
    EXPECT_LT(table.StorageBytes(), 1u << 20);

    // Filling every row up to it moves the far mark into the dense rows without losing the text.
    std::vector<std::uint8_t> none(3'000'000 - 1, 0);
    table.WriteStepBytes(1, none);
    table.ByteToStep(0, 3'000'000 - 1);
    table.SetCells(1, 900'000'001, "");
    EXPECT_EQ(table.Cells(4, 3'000'000), "X");
    EXPECT_EQ(table.Cells(5, 3'000'000), "note");
    // The "note" in channel 5 is no exact mark, so MarkBits gives bit 3 alone where StepToByte
    // gave bits 3 and 4.
    EXPECT_EQ(table.MarkBits(3'000'000), 0b1000);
}

TEST(StepTable, BadCoordinatesReadEmptyAndNegativeWritesAreIgnored)
{
    StepTable table;
    for (const auto& [c, r] : std::vector<std::pair<int, int>>{{-1, 1}, {1, -1}, {-5, -5}, {INT32_MIN, 0}}) {
        table.SetCells(c, r, "X");
        EXPECT_EQ(table.Cells(c, r), "");
    }
    for (const int r : {-1, -255, INT32_MIN}) {
        table.ByteToStep(255, r);
        EXPECT_EQ(table.StepToByte(r), 0);
    }
    // A negative row must be dropped, not clamped or wrapped onto a real row, so the header and
    // the first step are still empty.
    EXPECT_EQ(table.StepToByte(1), 0);
    EXPECT_EQ(table.StepToByte(0), 0);
    // The largest int is a valid row and column. Code that works out row + 1 or column + 1 has to
    // avoid overflow here, and storage must not grow with the coordinate.
    table.SetCells(INT32_MAX, INT32_MAX, "far");
    table.ByteToStep(255, INT32_MAX);
    EXPECT_EQ(table.Cells(INT32_MAX, INT32_MAX), "far");
    EXPECT_EQ(table.StepToByte(INT32_MAX), 255);
    EXPECT_LT(table.StorageBytes(), 1u << 20);
}

TEST(StepTable, RowCountStaysWithinItsRange)
{
    StepTable table;
    // The header row always remains, so counts below 1 become 1.
    table.SetRowCount(0);
    EXPECT_EQ(table.RowCount(), 1);
    table.SetRowCount(-7);
    EXPECT_EQ(table.RowCount(), 1);
    table.SetRowCount(StepTable::kMaxRowCount);
    EXPECT_EQ(table.RowCount(), StepTable::kMaxRowCount);
}

TEST(StepTable, RenumberStepsWritesRowNumbersWithoutStoringThem)
{
    StepTable table(4);
    table.SetCells(0, 2, "old");
    table.SetCells(0, 10, "far");
    // With a count of 4 this numbers rows 1 to 3. It replaces "old" in row 2, but leaves the
    // header cell and the text in row 10, which lies beyond the count.
    table.RenumberSteps();
    EXPECT_EQ(table.Cells(0, 0), "");
    EXPECT_EQ(table.Cells(0, 1), "1");
    EXPECT_EQ(table.Cells(0, 2), "2");
    EXPECT_EQ(table.Cells(0, 3), "3");
    EXPECT_EQ(table.Cells(0, 4), "");
    EXPECT_EQ(table.Cells(0, 10), "far");

    // A header cell cleared by hand stays cleared until the next renumbering.
    table.SetCells(0, 3, "");
    EXPECT_EQ(table.Cells(0, 3), "");
    table.SetRowCount(12);
    table.RenumberSteps();
    EXPECT_EQ(table.Cells(0, 3), "3");
    // Row 10 is inside the count of 12 now, so its number takes the place of "far".
    EXPECT_EQ(table.Cells(0, 10), "10");
    EXPECT_EQ(table.Cells(0, 11), "11");

    // Shrinking leaves the numbers of the rows cut off, as a stored text would.
    table.SetRowCount(3);
    table.RenumberSteps();
    EXPECT_EQ(table.Cells(0, 11), "11");
}

TEST(StepTable, PlainStepsCostAboutOneByteEach)
{
    StepTable table(1);
    constexpr int kSteps = 1'000'000;
    for (int r = 1; r <= kSteps; ++r)
        table.ByteToStep(r, r);
    table.SetRowCount(kSteps + 1);
    table.RenumberSteps();
    // The limit of 1.2 bytes a step leaves no room for a million number texts, so column 0 has to
    // be worked out when it is read.
    EXPECT_LE(static_cast<double>(table.StorageBytes()), 1.2 * kSteps);
    EXPECT_EQ(table.Cells(0, kSteps), std::to_string(kSteps));
    EXPECT_EQ(table.StepToByte(kSteps), kSteps & 0xFF);
}

TEST(StepTable, BulkCopyMatchesStepToByte)
{
    StepTable table(10);
    table.ByteToStep(0x81, 2);
    table.SetCells(3, 4, " y");
    table.ByteToStep(7, 9);
    // The first pass has a text in row 4, where " y" counts as bit 2, and the second has plain
    // marks alone. The bulk copy must agree with StepToByte in both.
    for (const bool withText : {true, false}) {
        if (!withText)
            table.SetCells(3, 4, "");
        // The 0xEE filling exposes bytes the copy does not write. Twelve rows from row 1 run past
        // the count of 10, and those must be written too.
        std::vector<std::uint8_t> out(12, 0xEE);
        table.CopyStepBytes(1, out);
        for (int r = 1; r <= 12; ++r)
            EXPECT_EQ(out[static_cast<std::size_t>(r - 1)], table.StepToByte(r)) << r;
    }

    const std::vector<std::uint8_t> bytes = {0xFF, 0x00, 0x81};
    table.SetCells(2, 5, "text");
    // The three bytes go to rows 4, 5 and 6. The zero for row 5 also removes its text, and row 9,
    // after the span, keeps its 7.
    table.WriteStepBytes(4, bytes);
    EXPECT_EQ(table.Cells(2, 5), "");
    EXPECT_EQ(table.StepToByte(4), 0xFF);
    EXPECT_EQ(table.StepToByte(5), 0x00);
    EXPECT_EQ(table.StepToByte(6), 0x81);
    EXPECT_EQ(table.StepToByte(9), 7);
}

TEST(StepTable, PinnedStepsAreReadWhereTheyLieAndFollowEveryEdit)
{
    StepTable table(6);
    table.SetCells(2, 3, " note ");            // a text that counts as set
    table.SetCells(4, 40'000'000, "X");         // a far row, kept aside
    table.SetRowCount(8);
    std::optional<PinnedSteps> pinned(std::in_place, table);
    // Taken once and not fetched again, so the comparisons below hold only if later edits reach
    // the same bytes in place.
    const StepBytes steps = pinned->Bytes();
    ASSERT_EQ(steps.StepCount(), 7);
    EXPECT_GE(table.StorageBytes(), 8u) << "every step has its byte now";
    EXPECT_LT(table.StorageBytes(), 1u << 20) << "the far row stays aside";
    EXPECT_EQ(steps.Byte(3), 0b10);

    // Measured after pinning, when the steps already have their bytes, so any growth caused by the
    // edits that follow would show.
    const std::size_t held = table.StorageBytes();
    table.ByteToStep(0x81, 1);
    table.SetCells(5, 2, "X");
    table.SetCells(5, 3, " ");
    table.ChangeMarks(0x0F, 4, 7, StepTable::MarkChange::Toggle);
    table.ChangeMarks(0x0F, 6, 7, StepTable::MarkChange::Clear);
    table.ChangeMarks(0x40, 1, 7, StepTable::MarkChange::Set);
    // Edits far past the steps must not move the pinned bytes; they are kept all the same.
    table.ChangeMarks(0x01, 1, 100'000, StepTable::MarkChange::Set);
    table.ByteToStep(0x22, 9'000'000);
    EXPECT_EQ(table.StorageBytes(), held);
    for (int s = 1; s <= 7; ++s)
        EXPECT_EQ(steps.Byte(s), table.StepToByte(s)) << s;
    // Bit 1 comes from " note ", 0x40 and 0x01 from the two Set changes, and the blank written to
    // channel 5 adds nothing: 0x02 + 0x40 + 0x01 = 0x43.
    EXPECT_EQ(table.StepToByte(3), 0x43);
    EXPECT_EQ(table.StepToByte(100'000), 0x01);
    EXPECT_EQ(table.StepToByte(9'000'000), 0x22);
    EXPECT_EQ(table.CheckInvariants(), "");

    // Unpinned, the table grows as it likes again.
    pinned.reset();
    table.ChangeMarks(0x01, 1, 2'000'000, StepTable::MarkChange::Toggle);
    EXPECT_GT(table.StorageBytes(), held);
    // This row had its mark set while the table was pinned, so the toggle clears it; row 1,999,999
    // had none and gains one.
    EXPECT_EQ(table.StepToByte(100'000), 0x00);
    EXPECT_EQ(table.StepToByte(1'999'999), 0x01);
    EXPECT_EQ(table.StepToByte(9'000'000), 0x22);
    EXPECT_EQ(table.CheckInvariants(), "");
}

TEST(StepTable, PinsNestAndACopyIsNeverPinned)
{
    StepTable table(4);
    table.ByteToStep(5, 2);
    std::optional<PinnedSteps> outer(std::in_place, table);
    {
        const PinnedSteps inner(table);
        EXPECT_EQ(inner.Bytes().Byte(2), 5);
    }
    EXPECT_TRUE(table.IsPinned()) << "the outer pin still holds";
    // A copy takes the cells but not the pin, so it can be resized and moved from while the
    // original is still held.
    StepTable copy = table;
    EXPECT_FALSE(copy.IsPinned());
    EXPECT_EQ(copy.StepToByte(2), 5);
    copy.SetRowCount(2);
    StepTable moved = std::move(copy);
    EXPECT_EQ(moved.RowCount(), 2);
    // The last pin has to go before the assignment below, which would otherwise stop the program.
    outer.reset();
    EXPECT_FALSE(table.IsPinned());
    table = std::move(moved);
    EXPECT_EQ(table.RowCount(), 2);
}

// The output thread reads a pinned table's bits where they lie: a change that would
// move or free them stops the program, in every build, instead of letting it read
// freed memory.
TEST(StepTableDeathTest, APinnedTableRefusesToBeReplacedResizedOrDestroyed)
{
    // In this style the child process starts the test program anew instead of carrying on from a
    // fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto whilePinned = [](auto change) {
        auto table = std::make_unique<StepTable>(6);
        // Declared after the table, so it lets go first. A change that wrongly returned would
        // therefore end without a crash, and EXPECT_DEATH would fail.
        const PinnedSteps pinned(*table);
        change(table);
    };
    EXPECT_DEATH(whilePinned([](auto& table) { *table = StepTable(3); }), "step table was assigned to while it was being played");
    EXPECT_DEATH(whilePinned([](auto& table) { const StepTable copy(3); *table = copy; }), "assigned to");
    EXPECT_DEATH(whilePinned([](auto& table) { StepTable taken(std::move(*table)); }), "moved from");
    EXPECT_DEATH(whilePinned([](auto& table) { StepTable other; other = std::move(*table); }), "moved from");
    EXPECT_DEATH(whilePinned([](auto& table) { table->SetRowCount(9); }), "resized");
    EXPECT_DEATH(
        {
            StepTable table(6);
            // Never let go: the table goes first.
            static_cast<void>(new PinnedSteps(table));
        },
        "destroyed");
}
