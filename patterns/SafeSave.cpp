#include "patterns/SafeSave.h"

#include "patterns/FileOverwrite.h"
#include "patterns/FileReplacement.h"
#include "patterns/PatternFileName.h"
#include "patterns/SystemFiles.h"

namespace {

// Hands the writer the destination's Write, and commits what it wrote.
template <typename Destination>
int WriteAndCommit(Destination& destination, const SaveWriter& write, bool mayStop)
{
    const SaveSink sink = [&destination](std::span<const std::uint8_t> bytes) { return destination.Write(bytes); };
    if (const int error = write(sink, mayStop); error != 0)
        return error;
    return destination.Commit();
}

} // namespace

SaveResult SaveSafely(const std::string& fileName, const SaveWriter& write)
{
    const auto failed = [&fileName](int error, bool damaged = false) {
        return SaveResult{false, fileName, ErrorText(error), damaged, error == NotPlainFileError()};
    };
    // The system finds the file a plain write would reach, through any links, so a link
    // keeps pointing at the file and a link to nothing yet gets its target.
    std::string target;
    if (const int error = FindSaveTarget(fileName, target); error != 0)
        return failed(error);
    const std::size_t nameStart = FileNameStart(target);
    const std::string name = target.substr(nameStart);
    Folder folder;
    if (const int error = OpenFolder(target.substr(0, nameStart), folder); error != 0)
        return failed(error);
    FileFacts old;
    if (const int error = LookUp(folder, name, old); error != 0)
        return failed(error);
    // Only a regular file is ever replaced: a device or a pipe put there meanwhile stays.
    if (old.exists && !old.plain)
        return failed(NotPlainFileError());
    // Renaming needs only the folder's permission; the file's own says whether it may change.
    if (old.exists && old.writeRefusal != 0)
        return failed(old.writeRefusal);
    {
        // A folder may refuse the new file, or (sticky, as /tmp is) refuse replacing a
        // file of another user that this user may still write: then the file is
        // written in place, as a plain write would write it.
        FileReplacement replacement(folder, name, old);
        int error = replacement.Error();
        if (error == 0) {
            error = WriteAndCommit(replacement, write, true);
            if (error == 0)
                return {true, fileName, {}};
            if (error == kSaveCancelled)
                return {false, fileName, {}, false, false, true};
            if (!replacement.ReplaceRefused())
                return failed(error);
        }
        if (!RefusesNewFiles(error) || !old.exists || !old.plain || old.links != 1)
            return failed(error);
    }
    FileOverwrite overwrite(folder, name);
    if (const int failure = WriteAndCommit(overwrite, write, false); failure != 0)
        return failed(failure, overwrite.Damaged());
    return {true, fileName, {}};
}
