#pragma once
// A handle of the system, closed when it goes out of scope: a POSIX file descriptor
// (files, folders, devices, pipes, timers), or a Windows HANDLE (files, devices,
// events, waitable timers). Each system's close is in its own subfolder.

// NativeHandle and kNoHandle come from the subfolder of the system being built.
#include "NativeHandle.h"

#include <utility>

class SystemHandle {
public:
    SystemHandle() = default;
    explicit SystemHandle(NativeHandle handle)
        : handle_(handle)
    {
    }
    ~SystemHandle() { Close(); }
    SystemHandle(SystemHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, kNoHandle))
    {
    }
    SystemHandle& operator=(SystemHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, kNoHandle);
        }
        return *this;
    }
    SystemHandle(const SystemHandle&) = delete;
    SystemHandle& operator=(const SystemHandle&) = delete;

    bool IsOpen() const { return handle_ != kNoHandle; }
    NativeHandle Get() const { return handle_; }
    // Closes now. Returns 0, or the system's error code of a failed close: on some
    // file systems the first report that written data did not reach the disk.
    int Close()
    {
        // The handle is gone whatever the close says, so it is never closed twice.
        return IsOpen() ? CloseNative(std::exchange(handle_, kNoHandle)) : 0;
    }

private:
    static int CloseNative(NativeHandle handle);

    NativeHandle handle_ = kNoHandle;
};
