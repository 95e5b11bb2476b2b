#include "patterns/FileOverwrite.h"

FileOverwrite::FileOverwrite(const Folder& folder, const std::string& name)
{
    Fail(OpenForOverwriteIn(folder, name, file_));
}

int FileOverwrite::Fail(int error)
{
    error_ = error;
    return error;
}

int FileOverwrite::Write(std::span<const std::uint8_t> bytes)
{
    if (error_ != 0)
        return error_;
    begun_ = true;
    if (const int error = WriteAll(file_.Get(), bytes); error != 0)
        return Fail(error);
    length_ += static_cast<std::int64_t>(bytes.size());
    return 0;
}

int FileOverwrite::Commit()
{
    if (error_ != 0)
        return error_;
    begun_ = true;
    // The new contents are on the disk before the old tail goes, so a cut short
    // longer file never ends early.
    if (const int error = FlushToDisk(file_.Get()); error != 0)
        return Fail(error);
    if (const int error = TruncateTo(file_.Get(), length_); error != 0)
        return Fail(error);
    if (const int error = FlushToDisk(file_.Get()); error != 0)
        return Fail(error);
    return Fail(file_.Close());
}
