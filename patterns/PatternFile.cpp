#include "patterns/PatternFile.h"

#include "patterns/FileDescriptor.h"
#include "patterns/FileReplacement.h"
#include "patterns/SystemFiles.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

// Large enough that the system calls cost nothing next to the copying, small
// enough to add little to the byte a step the table holds.
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;

} // namespace

LoadResult LoadPatternFile(StepTable& table, const std::string& fileName)
{
    FileDescriptor file;
    std::int64_t size = 0;
    if (const int error = OpenPlainFileForReading(fileName, file, size); error != 0)
        return {LoadStatus::NotOpened, 0, ErrorText(error)};
    if (size == 0)
        return {LoadStatus::Empty, 0, {}};
    if (size > StepTable::kMaxSteps)
        return {LoadStatus::TooLarge, 0, {}};
    return ReadPatternSteps(table, file.Get(), size);
}

LoadResult ReadPatternSteps(StepTable& table, NativeFile file, std::int64_t reservedSteps)
{
    // A file the memory cannot hold is refused before anything changes; growing the
    // table step by step could still run out half way, which ends the read like an error.
    try {
        if (reservedSteps > 0)
            table.ReserveRows(static_cast<std::size_t>(reservedSteps) + 1);
    } catch (const std::bad_alloc&) {
        return {LoadStatus::NoMemory, 0, {}};
    }
    std::vector<std::uint8_t> chunk(kChunkBytes);
    std::int64_t steps = 0;
    std::string failure;
    while (steps < StepTable::kMaxSteps) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(
            static_cast<std::int64_t>(chunk.size()), StepTable::kMaxSteps - steps));
        std::size_t got = 0;
        if (const int error = ReadSome(file, std::span(chunk).first(wanted), got); error != 0) {
            failure = ErrorText(error);
            break;
        }
        if (got == 0)
            break;
        try {
            table.WriteStepBytes(static_cast<int>(steps + 1), std::span(chunk).first(got));
        } catch (const std::bad_alloc&) {
            failure = "not enough memory";
            break;
        }
        steps += static_cast<std::int64_t>(got);
    }
    if (steps == 0)
        return failure.empty() ? LoadResult{LoadStatus::Empty, 0, {}} : LoadResult{LoadStatus::ReadFailed, 0, failure};
    // After a failure part way the steps already read become the whole sequence, so the
    // grid never shows the file's first steps followed by the old sequence's later ones.
    table.SetRowCount(static_cast<int>(steps + 1));
    table.RenumberSteps();
    if (!failure.empty())
        return {LoadStatus::ReadFailed, steps, failure};
    return {LoadStatus::Loaded, steps, {}};
}

SaveResult SavePatternFile(const StepTable& table, const std::string& fileName)
{
    const auto failed = [&fileName](int error) { return SaveResult{false, fileName, ErrorText(error)}; };
    // A link is followed so that it keeps pointing at the pattern; a name that does
    // not resolve (a new file) is written as given.
    FileReplacement replacement(ResolveLinks(fileName));
    if (replacement.Error() != 0)
        return failed(replacement.Error());
    const std::int64_t steps = table.RowCount() - 1;
    std::vector<std::uint8_t> chunk(kChunkBytes);
    for (std::int64_t done = 0; done < steps;) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(chunk.size()), steps - done));
        const auto bytes = std::span(chunk).first(count);
        table.CopyStepBytes(static_cast<int>(done + 1), bytes);
        if (const int error = replacement.Write(bytes.data(), bytes.size()); error != 0)
            return failed(error);
        done += static_cast<std::int64_t>(count);
    }
    if (const int error = replacement.Commit(); error != 0)
        return failed(error);
    return {true, fileName, {}};
}
