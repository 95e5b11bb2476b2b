/*
 * Carries a save through create, write, flush, close and rename, in that order. The first failure
 * is kept in error_, and later calls to Write and Commit only return it. The destructor removes
 * the temporary file unless the rename succeeded.
 */
#include "patterns/FileReplacement.h"

#include "patterns/LeftOverSweep.h"
#include "patterns/TemporaryFileName.h"

#include <utility>

namespace {

constexpr unsigned kNameAttempts = 100;

} // namespace

FileReplacement::FileReplacement(const Folder& folder, std::string targetName, const FileFacts& old)
    : folder_(folder)
    , target_(std::move(targetName))
{
    CreateTemporary(old);
}

FileReplacement::~FileReplacement()
{
    // Closed first, since Windows can refuse to remove a file that is still open.
    file_.Close();
    if (!committed_ && !temporary_.empty())
        RemoveFileIn(folder_, temporary_);
}

void FileReplacement::CreateTemporary(const FileFacts& old)
{
    const ProcessStamp self = CurrentProcessStamp();
    RemoveLeftOvers(folder_, self);
    int error = 0;
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = TemporaryFileName(self, attempt);
        error = CreateNewFileIn(folder_, name, file_);
        if (error == 0) {
            temporary_ = std::move(name);
            // The new version keeps what the user and the system gave the old one.
            CopyOwnership(old, file_.Get());
            return;
        }
        // Another attempt helps only against a name clash, so other errors end the loop at once.
        if (!IsNameTaken(error))
            break;
    }
    Fail(error);
}

int FileReplacement::Fail(int error)
{
    error_ = error;
    return error;
}

int FileReplacement::Write(std::span<const std::uint8_t> bytes)
{
    if (error_ != 0)
        return error_;
    if (const int error = WriteAll(file_.Get(), bytes); error != 0)
        return Fail(error);
    return 0;
}

int FileReplacement::Commit()
{
    if (error_ != 0)
        return error_;
    // Flushed before the rename, so the target's name is not given to contents still waiting to
    // reach the disk.
    if (const int error = FlushToDisk(file_.Get()); error != 0)
        return Fail(error);
    if (const int error = file_.Close(); error != 0)
        return Fail(error);
    if (const int error = MoveOverIn(folder_, temporary_, target_); error != 0) {
        replaceRefused_ = RefusesNewFiles(error);
        return Fail(error);
    }
    // The temporary name is gone after the rename, so the destructor must not remove it.
    committed_ = true;
    return 0;
}
