/*
 * Places the program's settings and state in one folder each, under the folders that two
 * environment variables name. The Find calls only work out the path, while the Make calls also
 * create its last folder. Both build it in UTF-16 and hand it back in UTF-8, leaving `path`
 * untouched on failure.
 */
#include "patterns/ConfigFolder.h"

#include <windows.h>

namespace {

std::string Utf8(const std::wstring& wide)
{
    const int length = static_cast<int>(wide.size());
    // Given an explicit length, the count leaves out a terminating zero, so the string fits
    // exactly.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), bytes, nullptr, nullptr);
    return text;
}

// <the user's folder that `variable` names>\Ravelon: %APPDATA% roams with the user,
// %LOCALAPPDATA% stays on this machine.
int OwnFolder(const wchar_t* variable, std::wstring& folder)
{
    const DWORD needed = GetEnvironmentVariableW(variable, nullptr, 0);
    if (needed == 0)
        return static_cast<int>(GetLastError());
    folder.assign(needed, L'\0');
    // The first call counts the terminating zero, this one does not: for "C:\A" they give 5 and 4,
    // and the resize drops the spare character before the name is appended.
    folder.resize(GetEnvironmentVariableW(variable, folder.data(), needed));
    folder += L"\\Ravelon";
    return 0;
}

int FindOwnFolder(const wchar_t* variable, std::string& path)
{
    std::wstring folder;
    if (const int error = OwnFolder(variable, folder); error != 0)
        return error;
    path = Utf8(folder);
    return 0;
}

int MakeOwnFolder(const wchar_t* variable, std::string& path)
{
    std::wstring folder;
    if (const int error = OwnFolder(variable, folder); error != 0)
        return error;
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return static_cast<int>(GetLastError());
    path = Utf8(folder);
    return 0;
}

} // namespace

int FindConfigFolder(std::string& path)
{
    return FindOwnFolder(L"APPDATA", path);
}

int MakeConfigFolder(std::string& path)
{
    return MakeOwnFolder(L"APPDATA", path);
}

int FindStateFolder(std::string& path)
{
    return FindOwnFolder(L"LOCALAPPDATA", path);
}

int MakeStateFolder(std::string& path)
{
    return MakeOwnFolder(L"LOCALAPPDATA", path);
}
