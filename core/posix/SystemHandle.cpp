/*
 * Closes a POSIX descriptor, turning close's result into 0 or errno.
 */
#include "core/SystemHandle.h"

#include <cerrno>

#include <unistd.h>

int SystemHandle::CloseNative(NativeHandle handle)
{
    return ::close(handle) == 0 ? 0 : errno;
}
