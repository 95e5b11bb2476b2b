#include "patterns/windows/WindowsFileCalls.h"

#include "patterns/WindowsPath.h"

#include <windows.h>

std::wstring ForWindowsFileCalls(std::wstring_view name)
{
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    const DWORD length = size == 0 ? 0 : GetCurrentDirectoryW(size, folder.data());
    // Changed meanwhile to a longer one: relative names are left to the system.
    folder.resize(length < size ? length : 0);
    return ExtendedLengthPath(name, folder);
}
