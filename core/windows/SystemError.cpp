/*
 * Fetches the system's message for a code as UTF-16, trims its end and converts it to UTF-8.
 */
#include "core/SystemError.h"

#include <windows.h>

#include <iterator>
#include <string_view>

std::string SystemErrorText(int error)
{
    wchar_t text[512];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), 0, text, static_cast<DWORD>(std::size(text)), nullptr);
    std::wstring_view message(text, length);
    // The system ends each message with a line break.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.remove_suffix(1);
    // Also reached when FormatMessageW fails: it returns 0, which makes the view empty.
    if (message.empty())
        return "error " + std::to_string(error);
    const int wide = static_cast<int>(message.size());
    // This call only measures. With an explicit length no terminator is counted, so bytes is
    // exactly the string's size.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, message.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, message.data(), wide, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}
