#include "patterns/FileDescriptor.h"

#include "patterns/SystemFiles.h"

#include <utility>

FileDescriptor::~FileDescriptor()
{
    Close();
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, kNoFile))
{
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, kNoFile);
    }
    return *this;
}

int FileDescriptor::Close()
{
    if (!IsOpen())
        return 0;
    // The descriptor is gone whatever close says, so it is never closed twice.
    return CloseFile(std::exchange(fd_, kNoFile));
}
