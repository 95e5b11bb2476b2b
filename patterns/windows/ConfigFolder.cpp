#include "patterns/ConfigFolder.h"

#include <windows.h>

namespace {

std::string Utf8(const std::wstring& wide)
{
    const int length = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), bytes, nullptr, nullptr);
    return text;
}

} // namespace

int MakeConfigFolder(std::string& path)
{
    const DWORD needed = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (needed == 0)
        return static_cast<int>(GetLastError());
    std::wstring folder(needed, L'\0');
    folder.resize(GetEnvironmentVariableW(L"APPDATA", folder.data(), needed));
    folder += L"\\Ravelon";
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return static_cast<int>(GetLastError());
    path = Utf8(folder);
    return 0;
}
