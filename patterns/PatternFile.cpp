#include "patterns/PatternFile.h"

#include "core/SystemHandle.h"
#include "patterns/SystemFiles.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

std::size_t ChunkBytes(const FileProgress& progress)
{
    return std::max<std::size_t>(progress.chunkBytes, 1);
}

// Writes the steps chunk by chunk. Only a replacement can stop part way without harm: its
// old file is untouched until the commit.
int WriteSteps(const StepTable& table, const SaveSink& sink, const FileProgress& progress, bool mayStop)
{
    const std::int64_t steps = table.RowCount() - 1;
    std::vector<std::uint8_t> chunk(std::min<std::size_t>(ChunkBytes(progress), static_cast<std::size_t>(std::max<std::int64_t>(steps, 1))));
    for (std::int64_t done = 0; done < steps;) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(chunk.size()), steps - done));
        const auto bytes = std::span(chunk).first(count);
        table.CopyStepBytes(static_cast<int>(done + 1), bytes);
        if (const int error = sink(bytes); error != 0)
            return error;
        done += static_cast<std::int64_t>(count);
        if (progress.advanced && !progress.advanced(done, steps) && mayStop)
            return kSaveCancelled;
    }
    return 0;
}

// A file whose length is 0 is either empty or one the system makes as it is read
// (/proc and /sys report 0 for files with content). The latter are refused as not
// plain files: their length cannot be checked before reading, and their bytes are
// the system's state, never a saved pattern. One byte tells the two apart.
LoadResult EmptyOrMadeAsRead(NativeHandle file)
{
    std::uint8_t first = 0;
    std::size_t got = 0;
    if (const int error = ReadSome(file, std::span(&first, 1), got); error != 0)
        return {LoadStatus::ReadFailed, 0, ErrorText(error)};
    if (got == 0)
        return {LoadStatus::Empty, 0, {}};
    return {LoadStatus::NotPlainFile, 0, ErrorText(NotPlainFileError())};
}

// Whether a read that took all it meant to take left bytes behind it.
bool MoreToRead(NativeHandle file)
{
    std::uint8_t next = 0;
    std::size_t got = 0;
    return ReadSome(file, std::span(&next, 1), got) == 0 && got != 0;
}

} // namespace

LoadResult LoadPatternFile(StepTable& table, const std::string& fileName, const FileProgress& progress)
{
    SystemHandle file;
    std::int64_t size = 0;
    if (const int error = OpenPlainFileForReading(fileName, file, size); error != 0)
        return {error == NotPlainFileError() ? LoadStatus::NotPlainFile : LoadStatus::NotOpened, 0, ErrorText(error)};
    if (size == 0)
        return EmptyOrMadeAsRead(file.Get());
    if (size > StepTable::kMaxSteps)
        return {LoadStatus::TooLarge, 0, {}};

    // The steps are read into a copy, which takes the table's place only once the whole
    // file is in: a read that fails or is cancelled part way leaves the sequence, its
    // count and every row past it as they were, so unsaved work is never lost.
    StepTable incoming;
    try {
        // Room for the file first, so the copy lands in the block the steps will fill.
        incoming.ReserveRows(static_cast<std::size_t>(std::max<std::int64_t>(size + 1, table.StorageBytes())));
        incoming = table;
    } catch (const std::bad_alloc&) {
        return {LoadStatus::NoMemory, 0, {}};
    }
    LoadResult result = ReadPatternSteps(incoming, file.Get(), size, progress);
    if (result.status == LoadStatus::Loaded || result.status == LoadStatus::ChangedWhileRead)
        table = std::move(incoming);
    else
        result.steps = 0;
    return result;
}

LoadResult ReadPatternSteps(StepTable& table, NativeHandle file, std::int64_t totalSteps, const FileProgress& progress)
{
    // A file the memory cannot hold is refused before anything changes; growing the
    // table step by step could still run out half way, which ends the read like an error.
    try {
        if (totalSteps > 0)
            table.ReserveRows(static_cast<std::size_t>(totalSteps) + 1);
    } catch (const std::bad_alloc&) {
        return {LoadStatus::NoMemory, 0, {}};
    }
    std::vector<std::uint8_t> chunk(ChunkBytes(progress));
    std::int64_t steps = 0;
    std::string failure;
    // A known length bounds the read: a file that another program keeps writing to is
    // read as it was when the load began, never cut wherever the limit happens to fall.
    const std::int64_t limit = totalSteps > 0 ? std::min(totalSteps, StepTable::kMaxSteps) : StepTable::kMaxSteps;
    while (steps < limit) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(
            static_cast<std::int64_t>(chunk.size()), limit - steps));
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
        if (progress.advanced && !progress.advanced(steps, std::max(totalSteps, steps)))
            return {LoadStatus::Cancelled, steps, {}};
    }
    if (steps == 0)
        return failure.empty() ? LoadResult{LoadStatus::Empty, 0, {}} : LoadResult{LoadStatus::ReadFailed, 0, failure};
    // After a failure part way the steps already read become the whole sequence, so the
    // grid never shows the file's first steps followed by the old sequence's later ones.
    table.SetRowCount(static_cast<int>(steps + 1));
    table.RenumberSteps();
    if (!failure.empty())
        return {LoadStatus::ReadFailed, steps, failure};
    const bool knownLength = totalSteps > 0 && totalSteps <= StepTable::kMaxSteps;
    if (steps == limit && MoreToRead(file))
        return {knownLength ? LoadStatus::ChangedWhileRead : LoadStatus::TooLarge, steps, {}};
    if (knownLength && steps < totalSteps)
        return {LoadStatus::ChangedWhileRead, steps, {}};
    return {LoadStatus::Loaded, steps, {}};
}

SaveResult SavePatternFile(const StepTable& table, const std::string& fileName, const FileProgress& progress)
{
    return SaveSafely(fileName, [&](const SaveSink& sink, bool mayStop) { return WriteSteps(table, sink, progress, mayStop); });
}
