#include "patterns/FileLock.h"

#include "patterns/windows/WindowsFileCalls.h"

#include <windows.h>

namespace {

// The lock covers the file's first byte, whether or not the file has one.
OVERLAPPED FirstByte()
{
    return OVERLAPPED{};
}

} // namespace

int LockBusyError()
{
    return ERROR_LOCK_VIOLATION;
}

namespace lock_file {

int Open(const std::string& name, SystemHandle& file)
{
    const auto wide = WidenedFileName(name);
    if (!wide)
        return static_cast<int>(GetLastError());
    // Shared with every access: the lock, not the handle, keeps others out.
    const HANDLE opened = CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return static_cast<int>(GetLastError());
    file = SystemHandle(opened);
    return 0;
}

int TryLock(NativeHandle file, bool& taken)
{
    OVERLAPPED where = FirstByte();
    taken = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where) != 0;
    if (taken)
        return 0;
    const DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? 0 : static_cast<int>(error);
}

void Unlock(NativeHandle file)
{
    // At once: a lock left to the handle's close may be let go only some time later.
    OVERLAPPED where = FirstByte();
    UnlockFileEx(file, 0, 1, 0, &where);
}

} // namespace lock_file
