#include "patterns/windows/WindowsFileCalls.h"

#include "patterns/WindowsPath.h"

#include <windows.h>

#include <climits>

std::wstring ForWindowsFileCalls(std::wstring_view name)
{
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    const DWORD length = size == 0 ? 0 : GetCurrentDirectoryW(size, folder.data());
    // Changed meanwhile to a longer one: relative names are left to the system.
    folder.resize(length < size ? length : 0);
    return ExtendedLengthPath(name, folder);
}

std::optional<std::wstring> WidenedFileName(const std::string& name)
{
    if (name.empty())
        return std::wstring();
    if (name.size() > INT_MAX) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return std::nullopt;
    }
    const int length = static_cast<int>(name.size());
    const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, nullptr, 0);
    if (wideLength == 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, wide.data(), wideLength);
    return ForWindowsFileCalls(wide);
}
