/*
 * Takes an exclusive flock on a file opened here; the lock belongs to that open, so a second open
 * of the file is kept out even within one process.
 */
#include "patterns/FileLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

int LockBusyError()
{
    return EWOULDBLOCK;
}

namespace lock_file {

int Open(const std::string& name, SystemHandle& file)
{
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        return errno;
    file = SystemHandle(fd);
    return 0;
}

// Held elsewhere counts as success with `taken` false.
int TryLock(NativeHandle file, bool& taken)
{
    taken = false;
    while (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return 0;
        if (errno != EINTR)
            return errno;
    }
    taken = true;
    return 0;
}

void Unlock(NativeHandle file)
{
    ::flock(file, LOCK_UN);
}

} // namespace lock_file
