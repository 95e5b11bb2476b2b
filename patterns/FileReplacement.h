#pragma once
// A new version of a file, written to a temporary file in the same folder and
// renamed over the old version only once it is complete and on the disk. Until
// Commit succeeds the old version is untouched; if anything fails, or the
// replacement is dropped without a commit, the temporary file is removed.

#include "patterns/FileDescriptor.h"

#include <cstddef>
#include <string>

class FileReplacement {
public:
    // Creates the temporary file; Error() says whether that worked.
    explicit FileReplacement(std::string target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // 0, or the system's error code (see SystemFiles.h) of the failure that
    // stopped the replacement.
    int Error() const { return error_; }
    // Writes all of bytes. Returns 0 or the error code of the failure.
    int Write(const void* bytes, std::size_t size);
    // Puts the new version in place of the old. Returns 0 or the error code of the failure.
    int Commit();

private:
    int Fail(int error);
    void CreateTemporary();

    std::string target_;
    std::string temporary_;
    FileDescriptor file_;
    int error_ = 0;
    bool committed_ = false;
};
