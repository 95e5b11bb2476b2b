/*
 * Loads a library from the system's folder alone, with a second way for systems that refuse the
 * search flag.
 */
#include "playback/windows/SystemLibrary.h"

#include <windows.h>

#include <string>

bool LoadSystemLibrary(const wchar_t* name)
{
    if (LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32) != nullptr)
        return true;
    // Windows 7 without its 2011 loader update knows no LOAD_LIBRARY_SEARCH_SYSTEM32.
    if (GetLastError() != ERROR_INVALID_PARAMETER)
        return false;
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // When the buffer is too small, the call returns the size needed, so folder holds no path.
    if (length == 0 || length >= MAX_PATH)
        return false;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) != nullptr;
}
