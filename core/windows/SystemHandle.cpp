/*
 * Closes a Windows handle, giving 0 or GetLastError()'s code as an int.
 */
#include "core/SystemHandle.h"

#include <windows.h>

int SystemHandle::CloseNative(NativeHandle handle)
{
    return CloseHandle(handle) ? 0 : static_cast<int>(GetLastError());
}
