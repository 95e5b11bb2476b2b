#include "patterns/PatternFile.h"

#include "patterns/FileDescriptor.h"
#include "patterns/FileReplacement.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough that the system calls cost nothing next to the copying, small
// enough to add little to the byte a step the table holds.
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;

std::string Reason(int error)
{
    return std::strerror(error);
}

// A link is followed so that it keeps pointing at the pattern; a name that does
// not resolve (a new file) is written as given.
std::string FileToReplace(const std::string& fileName)
{
    std::error_code error;
    const auto resolved = std::filesystem::canonical(fileName, error);
    return error ? fileName : resolved.string();
}

} // namespace

LoadResult LoadPatternFile(StepTable& table, const std::string& fileName)
{
    // Non-blocking so that naming a pipe cannot hang the window.
    const FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.IsOpen())
        return {LoadStatus::NotOpened, 0, Reason(errno)};
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        return {LoadStatus::NotOpened, 0, Reason(errno)};
    // A device or pipe could pour out bytes for ever.
    if (!S_ISREG(info.st_mode))
        return {LoadStatus::NotOpened, 0, Reason(S_ISDIR(info.st_mode) ? EISDIR : EINVAL)};
    if (info.st_size == 0)
        return {LoadStatus::Empty, 0, {}};
    if (info.st_size > StepTable::kMaxSteps)
        return {LoadStatus::TooLarge, 0, {}};
    return ReadPatternSteps(table, file.Get(), info.st_size);
}

LoadResult ReadPatternSteps(StepTable& table, int fd, std::int64_t reservedSteps)
{
    if (reservedSteps > 0)
        table.ReserveRows(static_cast<std::size_t>(reservedSteps) + 1);
    std::vector<std::uint8_t> chunk(kChunkBytes);
    std::int64_t steps = 0;
    int error = 0;
    while (steps < StepTable::kMaxSteps) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(
            static_cast<std::int64_t>(chunk.size()), StepTable::kMaxSteps - steps));
        const ssize_t got = ::read(fd, chunk.data(), wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        table.WriteStepBytes(static_cast<int>(steps + 1), std::span(chunk).first(static_cast<std::size_t>(got)));
        steps += got;
    }
    if (steps == 0)
        return error != 0 ? LoadResult{LoadStatus::ReadFailed, 0, Reason(error)} : LoadResult{LoadStatus::Empty, 0, {}};
    // After a failure part way the steps already read become the whole sequence, so the
    // grid never shows the file's first steps followed by the old sequence's later ones.
    table.SetRowCount(static_cast<int>(steps + 1));
    table.RenumberSteps();
    if (error != 0)
        return {LoadStatus::ReadFailed, steps, Reason(error)};
    return {LoadStatus::Loaded, steps, {}};
}

SaveResult SavePatternFile(const StepTable& table, const std::string& fileName)
{
    const auto failed = [&fileName](int error) { return SaveResult{false, fileName, Reason(error)}; };
    FileReplacement replacement(FileToReplace(fileName));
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
