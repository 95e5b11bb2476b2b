/*
 * Applies each built-in example to a step table and reads the result back as bytes, one per step.
 * Row 0 is the header, so the steps run from row 1 to RowCount() - 1. The tests also add steps
 * afterwards, because cells beyond the row count are kept and come into view when the table grows.
 */
#include "core/Examples.h"

#include "core/Editing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> PlayedBytes(const StepTable& table)
{
    std::vector<std::uint8_t> bytes;
    for (int r = 1; r < table.RowCount(); ++r)
        bytes.push_back(table.StepToByte(r));
    return bytes;
}

std::vector<std::uint8_t> CountingUp(int steps)
{
    std::vector<std::uint8_t> bytes;
    for (int v = 0; v < steps; ++v)
        bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

} // namespace

TEST(Examples, NamesInOfferedOrder)
{
    std::vector<std::string> names;
    for (const auto example : kExamples)
        names.emplace_back(ExampleName(example));
    EXPECT_EQ(names, (std::vector<std::string>{"Dot", "Dot-back", "Line", "All"}));
}

TEST(Examples, PlayTheirStepsAndShowTheRowBeyondWhenAStepIsAdded)
{
    struct Case {
        Example example;
        std::vector<std::uint8_t> played;
        // The byte waiting in the first row past the example. Dot leaves that row empty, while
        // Dot-back ends on 0x02 and has 0x01 there, the value that starts its cycle again.
        std::uint8_t addedStep;
    };
    const Case cases[] = {
        {Example::Dot, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, 0x00},
        {Example::DotBack, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02}, 0x01},
        {Example::Line, {0xFF, 0xFE, 0xFC, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE}, 0xFF},
        {Example::All, CountingUp(255), 0xFF},
    };
    for (const auto& [example, played, addedStep] : cases) {
        StepTable table;
        ApplyExample(table, example);
        EXPECT_EQ(PlayedBytes(table), played) << ExampleName(example);
        const int last = table.RowCount() - 1;
        EXPECT_EQ(table.Cells(0, last), std::to_string(last)) << ExampleName(example);
        // StepToByte counts any text that is not blank, MarkBits just an exact "X", so the two
        // agree when no other text was written.
        for (int r = 1; r <= last; ++r)
            ASSERT_EQ(table.MarkBits(r), table.StepToByte(r)) << "only exact marks are written";

        AddStep(table);
        EXPECT_EQ(table.StepToByte(last + 1), addedStep) << ExampleName(example);
        EXPECT_EQ(table.Cells(0, last + 1), std::to_string(last + 1));
    }
}

TEST(Examples, ClearTheOldStepsButNotRowsBeyondThem)
{
    StepTable table(41);
    for (int r = 1; r <= 40; ++r)
        table.ByteToStep(0xFF, r);
    table.SetCells(5, 20, "note");
    table.ByteToStep(0x42, 45);

    ApplyExample(table, Example::Dot);
    EXPECT_EQ(table.RowCount(), 9);
    // Dot cuts the count from 41 to 9; growing it to 46 brings the cleared rows 9 to 40 and the
    // kept row 45 back into the table.
    while (table.RowCount() < 46)
        AddStep(table);
    for (int r = 9; r <= 40; ++r)
        ASSERT_EQ(table.StepToByte(r), 0) << r;
    EXPECT_EQ(table.Cells(5, 20), "");
    EXPECT_EQ(table.StepToByte(45), 0x42);
}
