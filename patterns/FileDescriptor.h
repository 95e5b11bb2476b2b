#pragma once
// An open file of the system, closed when it goes out of scope: a POSIX file
// descriptor, or a Windows file handle.

#ifdef _WIN32
using NativeFile = void*;  // a HANDLE; the calls that open one give kNoFile, never INVALID_HANDLE_VALUE
inline constexpr NativeFile kNoFile = nullptr;
#else
using NativeFile = int;
inline constexpr NativeFile kNoFile = -1;
#endif

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(NativeFile fd)
        : fd_(fd)
    {
    }
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool IsOpen() const { return fd_ != kNoFile; }
    NativeFile Get() const { return fd_; }
    // Closes now. Returns 0, or the system's error code of a failed close: on some
    // file systems the first report that written data did not reach the disk.
    int Close();

private:
    NativeFile fd_ = kNoFile;
};
