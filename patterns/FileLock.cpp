#include "patterns/FileLock.h"

#include <thread>

FileLock::~FileLock()
{
    if (held_)
        lock_file::Unlock(file_.Get());
}

int FileLock::Take(const std::string& name, std::chrono::milliseconds bound)
{
    if (const int error = lock_file::Open(name, file_); error != 0)
        return error;
    // Polled rather than waited for in the system: a blocking wait has no bound on Linux.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        bool taken = false;
        if (const int error = lock_file::TryLock(file_.Get(), taken); error != 0)
            return error;
        if (taken) {
            held_ = true;
            return 0;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return LockBusyError();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
