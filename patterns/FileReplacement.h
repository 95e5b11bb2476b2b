#pragma once
// A new version of a file, written to a temporary file in the same folder and
// renamed over the old version only once it is complete and on the disk. Until
// Commit succeeds the old version is untouched; if anything fails, or the
// replacement is dropped without a commit, the temporary file is removed. A
// process killed meanwhile leaves it behind, under a name that lets the next save
// in the folder prove it a leftover and remove it (see TemporaryFileName.h).

#include "core/SystemHandle.h"
#include "patterns/SystemFiles.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class FileReplacement {
public:
    // Removes the folder's leftovers, then creates the temporary file with the
    // permissions, owner and group of `old` where it exists; Error() says whether that worked.
    FileReplacement(const Folder& folder, std::string targetName, const FileFacts& old);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // 0, or the system's error code (see SystemFiles.h) of the failure that
    // stopped the replacement.
    int Error() const { return error_; }
    // Writes all of bytes. Returns 0 or the error code of the failure.
    int Write(std::span<const std::uint8_t> bytes);
    // Puts the new version in place of the old. Returns 0 or the error code of the failure.
    int Commit();
    // Whether Commit failed only because the folder refused the rename (see RefusesNewFiles);
    // the old version is then untouched.
    bool ReplaceRefused() const { return replaceRefused_; }

private:
    int Fail(int error);
    void CreateTemporary(const FileFacts& old);

    const Folder& folder_;
    std::string target_;
    std::string temporary_;
    SystemHandle file_;
    int error_ = 0;
    bool committed_ = false;
    bool replaceRefused_ = false;
};
