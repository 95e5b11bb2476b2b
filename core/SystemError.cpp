#include "core/SystemError.h"

#ifdef _WIN32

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
    if (message.empty())
        return "error " + std::to_string(error);
    const int wide = static_cast<int>(message.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, message.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, message.data(), wide, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

#else

#include <cstring>

std::string SystemErrorText(int error)
{
    // strerror's buffer is shared between threads; the GNU strerror_r gives back a
    // string of its own or fills ours.
    char buffer[256];
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    return ::strerror_r(error, buffer, sizeof buffer);
#else
    if (::strerror_r(error, buffer, sizeof buffer) != 0)
        return "error " + std::to_string(error);
    return buffer;
#endif
}

#endif
