#pragma once
// A new version written over an existing file in place: from its start, flushed
// to the disk, then cut to the new length. For a writable file in a folder that
// takes no new files, where no replacement can be made: it is what a plain write
// would do. Unlike a replacement it is not all or nothing, so a failure once
// writing has begun leaves the file incomplete; Damaged() says so.

#include "core/SystemHandle.h"
#include "patterns/SystemFiles.h"

#include <cstdint>
#include <span>
#include <string>

class FileOverwrite {
public:
    // Opens the file; Error() says whether that worked.
    FileOverwrite(const Folder& folder, const std::string& name);

    int Error() const { return error_; }
    // Whether the old contents may be partly gone: writing began and then failed.
    bool Damaged() const { return error_ != 0 && begun_; }
    int Write(std::span<const std::uint8_t> bytes);
    int Commit();

private:
    int Fail(int error);

    SystemHandle file_;
    std::int64_t length_ = 0;
    int error_ = 0;
    bool begun_ = false;
};
