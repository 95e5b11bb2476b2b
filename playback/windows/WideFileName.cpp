#include "playback/windows/WideFileName.h"

#include "core/windows/Utf8ToWide.h"

#include <windows.h>

std::optional<std::wstring> WideFileName(const std::string& name)
{
    const std::optional<std::wstring> wide = name.empty() ? std::nullopt : Utf8ToWide(name);
    if (!wide)
        return std::nullopt;
    // Media Foundation takes the name as a URL, which it would not resolve against our
    // current folder; the whole path means the same file to every decoder.
    const DWORD size = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return wide;
    std::wstring full(size, L'\0');
    const DWORD written = GetFullPathNameW(wide->c_str(), size, full.data(), nullptr);
    if (written == 0 || written >= size)
        return wide;
    full.resize(written);
    return full;
}
