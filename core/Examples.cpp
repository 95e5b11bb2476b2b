#include "core/Examples.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

constexpr std::uint8_t kAllChannels = 0xFF;

// One mark walking from channel 1 to channel 8; row 9 is left empty.
void WriteDot(StepTable& table)
{
    table.SetRowCount(9);
    for (int k = 0; k <= 8; ++k)
        table.ByteToStep(256 >> k, 9 - k);
}

// The mark walks to channel 8 and back to channel 2, so the loop never lights an
// end channel twice in a row; row 15 holds channel 1.
void WriteDotBack(StepTable& table)
{
    table.SetRowCount(15);
    for (int r = 1; r <= 8; ++r)
        table.ByteToStep(1 << (r - 1), r);
    for (int k = 0; k <= 7; ++k)
        table.ByteToStep((1 << k) - 256, 15 - k);
}

// A bar shrinking from all channels to channel 8 and growing back; row 15 holds all eight.
void WriteLine(StepTable& table)
{
    table.SetRowCount(15);
    for (int r = 1; r <= 8; ++r)
        table.ByteToStep(256 - (1 << (r - 1)), r);
    for (int k = 0; k <= 7; ++k)
        table.ByteToStep(256 - (128 >> k), 8 + k);
}

// The steps count in binary from 0 to 254; row 256 holds 255.
void WriteAll(StepTable& table)
{
    table.SetRowCount(256);
    for (int r = 1; r <= 256; ++r)
        table.ByteToStep(r - 1, r);
}

struct ExampleSteps {
    std::string_view name;
    void (*write)(StepTable&);
};

// In the order of the Example values.
constexpr ExampleSteps kExampleSteps[] = {
    {"Dot", WriteDot},
    {"Dot-back", WriteDotBack},
    {"Line", WriteLine},
    {"All", WriteAll},
};
static_assert(std::size(kExampleSteps) == kExamples.size());

const ExampleSteps& StepsOf(Example example)
{
    return kExampleSteps[static_cast<std::size_t>(example)];
}

} // namespace

std::string_view ExampleName(Example example)
{
    return StepsOf(example).name;
}

void ApplyExample(StepTable& table, Example example)
{
    table.ChangeMarks(kAllChannels, 1, table.RowCount() - 1, StepTable::MarkChange::Clear);
    StepsOf(example).write(table);
    table.RenumberSteps();
}
