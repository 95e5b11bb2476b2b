/*
 * Brings a file name, UTF-8 or already wide, into the form the wide file calls take, based on the
 * current folder.
 */
#include "patterns/windows/WindowsFileCalls.h"

#include "core/windows/Utf8ToWide.h"
#include "patterns/WindowsPath.h"

#include <windows.h>

std::wstring ForWindowsFileCalls(std::wstring_view name)
{
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    // The first call's size counts the closing NUL and this length does not, so success means
    // length < size: for C:\ab, 5 against 6.
    const DWORD length = size == 0 ? 0 : GetCurrentDirectoryW(size, folder.data());
    // Changed meanwhile to a longer one: relative names are left to the system.
    folder.resize(length < size ? length : 0);
    return ExtendedLengthPath(name, folder);
}

std::optional<std::wstring> WidenedFileName(const std::string& name)
{
    if (name.empty())
        return std::wstring();
    const std::optional<std::wstring> wide = Utf8ToWide(name);
    if (!wide)
        return std::nullopt;
    return ForWindowsFileCalls(*wide);
}
