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

// %APPDATA%\Ravelon
int OwnFolder(std::wstring& folder)
{
    const DWORD needed = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (needed == 0)
        return static_cast<int>(GetLastError());
    folder.assign(needed, L'\0');
    folder.resize(GetEnvironmentVariableW(L"APPDATA", folder.data(), needed));
    folder += L"\\Ravelon";
    return 0;
}

} // namespace

int FindConfigFolder(std::string& path)
{
    std::wstring folder;
    if (const int error = OwnFolder(folder); error != 0)
        return error;
    path = Utf8(folder);
    return 0;
}

int MakeConfigFolder(std::string& path)
{
    std::wstring folder;
    if (const int error = OwnFolder(folder); error != 0)
        return error;
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return static_cast<int>(GetLastError());
    path = Utf8(folder);
    return 0;
}
