/*
 * Converts UTF-8 to UTF-16 in two passes, one to measure and one to fill.
 */
#include "core/windows/Utf8ToWide.h"

#include <windows.h>

#include <climits>

std::optional<std::wstring> Utf8ToWide(std::string_view text)
{
    // MultiByteToWideChar fails on a length of 0, so empty text succeeds here without it.
    if (text.empty())
        return std::wstring();
    // The system call takes an int length, so a larger size would not survive the cast below.
    if (text.size() > INT_MAX) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return std::nullopt;
    }
    const int length = static_cast<int>(text.size());
    const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (wideLength == 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), wideLength);
    return wide;
}
