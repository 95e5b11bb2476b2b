/*
 * Starts every command before the first wait, so the programs run side by side, then collects one
 * exit code per command in the order given. A command that cannot start keeps its place with -1.
 */
#include "support/ChildProcesses.h"

#include <windows.h>

#include <algorithm>

namespace {

std::wstring Wide(const std::string& utf8)
{
    // The first call only measures. Given an explicit size it counts no terminator: the two bytes
    // of "é" make a length of 1.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// The build machine's "/..." as Wine reaches it.
std::wstring ProgramPath(const std::string& path)
{
    std::wstring wide = Wide(path);
    if (!wide.empty() && wide[0] == L'/') {
        std::replace(wide.begin(), wide.end(), L'/', L'\\');
        // "/tmp/a" becomes "Z:\tmp\a"; a path without a leading slash passes unchanged.
        wide = L"Z:" + wide;
    }
    return wide;
}

} // namespace

std::vector<int> RunTogether(const std::vector<std::vector<std::string>>& commands)
{
    std::vector<PROCESS_INFORMATION> children;
    for (const std::vector<std::string>& command : commands) {
        // With no application name passed, CreateProcessW takes the program from the line's first
        // token; the quotes keep a space from ending it.
        std::wstring line = L"\"" + ProgramPath(command.at(0)) + L"\"";
        for (std::size_t i = 1; i < command.size(); ++i)
            line += L" \"" + Wide(command[i]) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
            child.hProcess = nullptr;
        children.push_back(child);
    }
    std::vector<int> codes;
    for (const PROCESS_INFORMATION& child : children) {
        if (!child.hProcess) {
            codes.push_back(-1);
            continue;
        }
        DWORD code = static_cast<DWORD>(-1);
        // Each wait has its own 120 seconds. After a timeout `code` is not read and stays -1.
        if (WaitForSingleObject(child.hProcess, 120'000) != WAIT_OBJECT_0)
            TerminateProcess(child.hProcess, static_cast<UINT>(-1));
        else
            GetExitCodeProcess(child.hProcess, &code);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        codes.push_back(static_cast<int>(code));
    }
    return codes;
}
