/*
 * Keeps one process's unsaved steps as a pair of files, and finds, adopts or sets aside pairs
 * whose processes are gone. Write and Remove act on the two names fixed in the constructor, while
 * FindLeftBehind yields the records that KeepAside and Adopt take to move a pair to other names.
 * Steps are written, moved and removed before their .about. A search starts from the .about files,
 * so steps without one are not found by it.
 */
#include "patterns/RecoveryFiles.h"

#include "patterns/FileReplacement.h"
#include "patterns/SystemFiles.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <span>

namespace {

constexpr std::string_view kPrefix = "unsaved-";
constexpr std::string_view kStepsSuffix = ".r";
constexpr std::string_view kAboutSuffix = ".about";
constexpr std::string_view kWritten = "written ";
constexpr std::string_view kFrom = "from ";
// An .about is a line and a file name; anything much longer is no .about of ours.
constexpr std::size_t kLongestAbout = 64 << 10;

std::string FormatAbout(const RecoveryAbout& about)
{
    return std::string(kWritten) + std::to_string(about.writtenAt) + "\n" + std::string(kFrom) + about.origin;
}

// The number must fill the rest of its line: "written 5\nfrom a.r" gives 5 and "a.r", but a blank
// after the 5 fails, because from_chars then stops short of the line end. A false return can come
// after writtenAt was changed, so the caller must drop `about`.
bool ParseAbout(std::string_view text, RecoveryAbout& about)
{
    if (!text.starts_with(kWritten))
        return false;
    text.remove_prefix(kWritten.size());
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + lineEnd, about.writtenAt);
    if (error != std::errc() || end != text.data() + lineEnd)
        return false;
    text.remove_prefix(lineEnd + 1);
    if (!text.starts_with(kFrom))
        return false;
    text.remove_prefix(kFrom.size());
    // A file name may hold any byte but the separator and NUL, line ends included: it runs to the end.
    about.origin = std::string(text);
    return true;
}

int ReadSmallFile(const std::string& path, std::string& text)
{
    SystemHandle file;
    std::int64_t size = 0;
    if (const int error = OpenPlainFileForReading(path, file, size); error != 0)
        return error;
    // 65536 bytes still pass and 65537 do not. Testing before the assign keeps a large file from
    // claiming memory.
    if (size < 0 || static_cast<std::size_t>(size) > kLongestAbout)
        return NotPlainFileError();
    text.assign(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    // A read may give fewer bytes than asked for, so this goes on until the size is reached or the
    // file ends early; the resize below then cuts off the zeros that were not filled.
    while (done < text.size()) {
        std::size_t got = 0;
        auto* bytes = reinterpret_cast<std::uint8_t*>(text.data());
        if (const int error = ReadSome(file.Get(), std::span(bytes + done, text.size() - done), got); error != 0)
            return error;
        if (got == 0)
            break;
        done += got;
    }
    text.resize(done);
    return 0;
}

int WriteSmallFile(const ::Folder& folder, const std::string& name, const std::string& text)
{
    FileFacts old;
    if (const int error = LookUp(folder, name, old); error != 0)
        return error;
    FileReplacement replacement(folder, name, old);
    if (replacement.Error() != 0)
        return replacement.Error();
    if (const int error = replacement.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())); error != 0)
        return error;
    return replacement.Commit();
}

bool Exists(const ::Folder& folder, const std::string& name)
{
    FileFacts facts;
    return LookUp(folder, name, facts) == 0 && facts.exists;
}

int RemoveIfThere(const ::Folder& folder, const std::string& name)
{
    if (!Exists(folder, name))
        return 0;
    return RemoveFileIn(folder, name);
}

} // namespace

std::string LocalTimeText(std::int64_t seconds, char timeSeparator)
{
    const auto time = static_cast<std::time_t>(seconds);
    // Only the window's thread asks, so the system's shared result is safe here.
    const std::tm* local = std::localtime(&time);
    // A moment the system cannot convert is given as its bare seconds, so the caller still has
    // text to show or to build a name from.
    if (local == nullptr)
        return std::to_string(seconds);
    char text[32] = {};
    // Spelled out as an array because the separator is known only at run time; strftime needs the
    // closing '\0'.
    const char format[] = {'%', 'Y', '-', '%', 'm', '-', '%', 'd', ' ', '%', 'H', timeSeparator, '%', 'M', timeSeparator, '%', 'S', '\0'};
    std::strftime(text, sizeof text, format, local);
    return text;
}

// Begins "unsaved " with a space where kPrefix has a hyphen, which keeps these names apart from
// the stamped ones a search looks for. Attempt 1 carries no number, attempt 2 adds " (2)".
std::string KeptAsideName(const std::string& localTime, int attempt)
{
    return "unsaved steps from " + localTime + (attempt > 1 ? " (" + std::to_string(attempt) + ")" : std::string()) + ".r";
}

// Both names are built from `self` before it is moved from, which holds because self_ is the last
// member declared. The same stamp and serial give the pair one stem, which FindLeftBehind needs to
// get from an .about to its steps.
RecoveryFiles::RecoveryFiles(std::string folder, ProcessStamp self)
    : folder_(std::move(folder))
    , stepsName_(StampedName(kPrefix, self, 0, kStepsSuffix))
    , aboutName_(StampedName(kPrefix, self, 0, kAboutSuffix))
    , self_(std::move(self))
{
}

std::string RecoveryFiles::PathOf(const std::string& name) const
{
    return folder_ + "/" + name;
}

std::string RecoveryFiles::Write(const StepTable& steps, const RecoveryAbout& about, const FileProgress& progress) const
{
    const SaveResult saved = SavePatternFile(steps, PathOf(stepsName_), progress);
    // A cancelled save has no reason, and "" would tell the caller that all went well, so a fixed
    // text takes its place.
    if (!saved.saved)
        return saved.reason.empty() ? std::string("not saved") : saved.reason;
    ::Folder folder;
    // The new steps are in place by now: an error from here on leaves them beside the earlier
    // .about, if there was one.
    if (const int error = OpenFolder(folder_, folder); error != 0)
        return ErrorText(error);
    if (const int error = WriteSmallFile(folder, aboutName_, FormatAbout(about)); error != 0)
        return ErrorText(error);
    return {};
}

int RecoveryFiles::Remove() const
{
    ::Folder folder;
    if (const int error = OpenFolder(folder_, folder); error != 0)
        return error;
    // The steps first: an .about left alone by a removal cut short holds nothing, and goes at the next start.
    if (const int error = RemoveIfThere(folder, stepsName_); error != 0)
        return error;
    return RemoveIfThere(folder, aboutName_);
}

std::vector<RecoveryFiles::LeftBehind> RecoveryFiles::FindLeftBehind() const
{
    return FindLeftBehind(IsProcessRunning);
}

std::vector<RecoveryFiles::LeftBehind> RecoveryFiles::FindLeftBehind(const std::function<bool(const ProcessStamp&)>& isRunning) const
{
    std::vector<LeftBehind> found;
    ::Folder folder;
    if (OpenFolder(folder_, folder) != 0)
        return found;
    const std::vector<std::string> names = NamesIn(folder);
    for (const std::string& name : names) {
        const auto writer = WriterOfStampedName(name, kPrefix, kAboutSuffix);
        if (!writer || !IsLeftOver(*writer, self_, isRunning))
            continue;
        // "unsaved-X.about" leads to "unsaved-X.r".
        const std::string steps = name.substr(0, name.size() - kAboutSuffix.size()) + std::string(kStepsSuffix);
        if (std::find(names.begin(), names.end(), steps) == names.end()) {
            RemoveFileIn(folder, name);
            continue;
        }
        LeftBehind copy{steps, name, {}};
        std::string text;
        // The steps exist at this point, so a pair whose .about cannot be read or parsed is left
        // on disk and just not offered.
        if (ReadSmallFile(PathOf(name), text) != 0 || !ParseAbout(text, copy.about))
            continue;
        found.push_back(std::move(copy));
    }
    std::sort(found.begin(), found.end(), [](const LeftBehind& one, const LeftBehind& other) { return one.about.writtenAt > other.about.writtenAt; });
    return found;
}

std::string RecoveryFiles::KeepAside(const LeftBehind& copy) const
{
    ::Folder folder;
    if (OpenFolder(folder_, folder) != 0)
        return {};
    const std::string when = LocalTimeText(copy.about.writtenAt, '-');
    // A number is used only when both names are free, so the pair keeps one stem. With 99 numbers
    // taken, the copy stays where it is and the result is "".
    for (int attempt = 1; attempt < 100; ++attempt) {
        const std::string name = KeptAsideName(when, attempt);
        const std::string about = name.substr(0, name.size() - kStepsSuffix.size()) + std::string(kAboutSuffix);
        if (Exists(folder, name) || Exists(folder, about))
            continue;
        if (MoveOverIn(folder, copy.stepsName, name) != 0)
            return {};
        // The steps already have their new name, so the result is the same whether or not the
        // .about follows.
        MoveOverIn(folder, copy.aboutName, about);
        return name;
    }
    return {};
}

int RecoveryFiles::Adopt(const LeftBehind& copy) const
{
    ::Folder folder;
    if (const int error = OpenFolder(folder_, folder); error != 0)
        return error;
    // Steps go first here too: if the second move fails, the error is returned although the steps
    // already bear this process's name.
    if (const int error = MoveOverIn(folder, copy.stepsName, stepsName_); error != 0)
        return error;
    return MoveOverIn(folder, copy.aboutName, aboutName_);
}
