#pragma once
// An advisory lock that Ravelon's processes take on a file kept for that alone, so two
// of them never read, change and replace one settings file at the same time. It is
// never taken on the file a save replaces: on Windows a handle held on that file can
// block the rename. flock on POSIX systems, LockFileEx on Windows: the system lets go
// of either when the process ends, so one killed while holding it blocks nobody.

#include "core/SystemHandle.h"

#include <chrono>
#include <string>

class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock on `name`, creating the file where it is missing, and waits at most
    // `bound` for another process to let it go: 0, the system's error code, or
    // LockBusyError() when the other kept it longer. A saving process holds it for
    // milliseconds; one that holds it for seconds is stuck, and is not waited for.
    int Take(const std::string& name, std::chrono::milliseconds bound);
    bool Held() const { return held_; }

private:
    SystemHandle file_;
    bool held_ = false;
};

// What Take answers when another process kept the lock past the bound.
int LockBusyError();

// Each system's calls, in its subfolder.
namespace lock_file {
// Opens the lock's file, creating it where it is missing.
int Open(const std::string& name, SystemHandle& file);
// Takes the lock without waiting: 0 with `taken` false when another process holds it.
int TryLock(NativeHandle file, bool& taken);
void Unlock(NativeHandle file);
} // namespace lock_file
