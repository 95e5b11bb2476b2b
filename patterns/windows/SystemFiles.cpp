#include "patterns/SystemFiles.h"

#include "patterns/windows/WindowsFileCalls.h"

#include <windows.h>

#include <climits>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// How long a save waits for others to close the file it replaces (see MoveOverIn).
constexpr ULONGLONG kBusyTargetWaitMs = 1000;
constexpr DWORD kBusyTargetRetryMs = 10;

int LastError()
{
    return static_cast<int>(GetLastError());
}

SystemHandle Opened(HANDLE handle)
{
    return SystemHandle(handle == INVALID_HANDLE_VALUE ? kNoHandle : handle);
}

// Only for texts the system gave, far shorter than INT_MAX.
std::string Narrowed(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int length = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), bytes, nullptr, nullptr);
    return text;
}

// A name in the folder, which may end with a separator or be a drive ("C:").
std::string PathIn(const Folder& folder, const std::string& name)
{
    const char last = folder.path.empty() ? '\\' : folder.path.back();
    return last == '\\' || last == '/' || last == ':' ? folder.path + name : folder.path + "\\" + name;
}

// When a process started, in 100 ns units since 1601: unique to it across restarts.
std::optional<std::uint64_t> StartTime(HANDLE process)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return std::nullopt;
    return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Others may go on reading, writing, renaming or deleting the file meanwhile, as on POSIX systems.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// ReadFile and WriteFile take a DWORD count.
DWORD ChunkOf(std::size_t size)
{
    return size < MAXDWORD ? static_cast<DWORD>(size) : MAXDWORD;
}

} // namespace

int OpenPlainFileForReading(const std::string& name, SystemHandle& file, std::int64_t& size)
{
    const auto wide = WidenedFileName(name);
    if (!wide)
        return LastError();
    SystemHandle opened(Opened(CreateFileW(wide->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)));
    if (!opened.IsOpen())
        return LastError();
    // A folder does not open at all without FILE_FLAG_BACKUP_SEMANTICS; this turns
    // away devices ("LPT1", "CON") and pipes.
    if (GetFileType(opened.Get()) != FILE_TYPE_DISK)
        return NotPlainFileError();
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(opened.Get(), &length))
        return LastError();
    size = length.QuadPart;
    file = std::move(opened);
    return 0;
}

int ReadSome(NativeHandle file, std::span<std::uint8_t> into, std::size_t& got)
{
    got = 0;
    DWORD count = 0;
    if (!ReadFile(file, into.data(), ChunkOf(into.size()), &count, nullptr))
        return LastError();
    got = count;
    return 0;
}

int NotPlainFileError()
{
    return ERROR_BAD_FILE_TYPE;
}

int OpenFolder(const std::string& path, Folder& folder)
{
    const std::string name = path.empty() ? std::string(".") : path;
    const auto wide = WidenedFileName(name);
    if (!wide)
        return LastError();
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastError();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return ERROR_DIRECTORY;
    folder.path = name;
    return 0;
}

int LookUp(const Folder& folder, const std::string& name, FileFacts& facts)
{
    facts = {};
    const auto wide = WidenedFileName(PathIn(folder, name));
    if (!wide)
        return LastError();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) {
        const int error = LastError();
        return error == ERROR_FILE_NOT_FOUND ? 0 : error;
    }
    facts.exists = true;
    facts.plain = !(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
    // The read-only attribute is how the user protects a file; renaming over it would go round it.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        facts.writeRefusal = ERROR_ACCESS_DENIED;
    // Opening with no access needs no rights on the file itself.
    const SystemHandle file(Opened(CreateFileW(wide->c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    BY_HANDLE_FILE_INFORMATION information{};
    if (file.IsOpen() && GetFileInformationByHandle(file.Get(), &information))
        facts.links = information.nNumberOfLinks;
    return 0;
}

int CreateNewFileIn(const Folder& folder, const std::string& name, SystemHandle& file)
{
    const auto wide = WidenedFileName(PathIn(folder, name));
    if (!wide)
        return LastError();
    SystemHandle created(Opened(CreateFileW(wide->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!created.IsOpen())
        return LastError();
    file = std::move(created);
    return 0;
}

bool IsNameTaken(int error)
{
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

bool RefusesNewFiles(int error)
{
    return error == ERROR_ACCESS_DENIED;
}

int OpenForOverwriteIn(const Folder& folder, const std::string& name, SystemHandle& file)
{
    const auto wide = WidenedFileName(PathIn(folder, name));
    if (!wide)
        return LastError();
    SystemHandle opened(Opened(CreateFileW(wide->c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!opened.IsOpen())
        return LastError();
    if (GetFileType(opened.Get()) != FILE_TYPE_DISK)
        return NotPlainFileError();
    file = std::move(opened);
    return 0;
}

void CopyOwnership(const FileFacts&, NativeHandle)
{
}

int WriteSome(NativeHandle file, std::span<const std::uint8_t> bytes, std::size_t& written)
{
    written = 0;
    DWORD count = 0;
    if (!WriteFile(file, bytes.data(), ChunkOf(bytes.size()), &count, nullptr))
        return LastError();
    if (count == 0)
        return ERROR_WRITE_FAULT;
    written = count;
    return 0;
}

int TruncateTo(NativeHandle file, std::int64_t length)
{
    LARGE_INTEGER position{};
    position.QuadPart = length;
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN) || !SetEndOfFile(file))
        return LastError();
    return 0;
}

int FlushToDisk(NativeHandle file)
{
    return FlushFileBuffers(file) ? 0 : LastError();
}

int MoveOverIn(const Folder& folder, const std::string& from, const std::string& to)
{
    const auto wideFrom = WidenedFileName(PathIn(folder, from));
    const auto wideTo = wideFrom ? WidenedFileName(PathIn(folder, to)) : std::nullopt;
    if (!wideTo)
        return LastError();
    // A plain rename within the folder: the old file stays whole until the new one
    // takes its name. (ReplaceFileW would keep the old file's rights, but some of its
    // failures leave neither file under the target's name.)
    //
    // Windows will not rename over a file that anyone has open, even one who shares
    // everything: another window of ours reading the settings as it starts, a virus
    // scanner or an indexer looking at a file just written. Such readers let go within
    // moments, so the rename is tried again for a while before the save is called failed.
    const ULONGLONG giveUpAt = GetTickCount64() + kBusyTargetWaitMs;
    while (!MoveFileExW(wideFrom->c_str(), wideTo->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || GetTickCount64() >= giveUpAt)
            return static_cast<int>(error);
        Sleep(kBusyTargetRetryMs);
    }
    return 0;
}

int RemoveFileIn(const Folder& folder, const std::string& name)
{
    const auto wide = WidenedFileName(PathIn(folder, name));
    if (!wide)
        return LastError();
    return DeleteFileW(wide->c_str()) ? 0 : LastError();
}

std::vector<std::string> NamesIn(const Folder& folder)
{
    std::vector<std::string> names;
    const auto pattern = WidenedFileName(PathIn(folder, "*"));
    if (!pattern)
        return names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern->c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(Narrowed(found.cFileName));
    while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

int FindSaveTarget(const std::string& name, std::string& target)
{
    target = name;
    const auto wide = WidenedFileName(name);
    if (!wide)
        return LastError();
    // Opening with no access follows links and needs no rights on the file itself;
    // the flag lets a folder open, to be told apart.
    const SystemHandle file(Opened(CreateFileW(wide->c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
    if (!file.IsOpen()) {
        // A new file; creating it says whatever else is wrong.
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.Get(), &info))
        return NotPlainFileError();
    // What a plain write to a folder says.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return ERROR_ACCESS_DENIED;
    std::wstring path(MAX_PATH, L'\0');
    const auto finalPath = [&] {
        return GetFinalPathNameByHandleW(file.Get(), path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    };
    DWORD length = finalPath();
    // Too small a buffer: the length asked for counts the terminating zero.
    if (length >= path.size()) {
        path.resize(length);
        length = finalPath();
    }
    if (length == 0 || length >= path.size())
        return 0;
    path.resize(length);
    target = Narrowed(path);
    return 0;
}

ProcessStamp CurrentProcessStamp()
{
    ProcessStamp self;
    wchar_t host[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD hostLength = static_cast<DWORD>(std::size(host));
    if (GetComputerNameW(host, &hostLength))
        self.host = Narrowed(std::wstring_view(host, hostLength));
    self.pid = GetCurrentProcessId();
    self.start = StartTime(GetCurrentProcess()).value_or(0);
    // The installation's own id, made when Windows is set up.
    wchar_t machine[64] = {};
    DWORD machineBytes = sizeof machine;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid", RRF_RT_REG_SZ, nullptr, machine, &machineBytes) == ERROR_SUCCESS)
        self.machine = Narrowed(machine);
    return self;
}

bool IsProcessRunning(const ProcessStamp& process)
{
    if (process.pid > MAXDWORD)
        return true;
    const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process.pid));
    if (handle == nullptr)
        return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process; anything else may be one we may not see
    DWORD exitCode = 0;
    const bool ended = GetExitCodeProcess(handle, &exitCode) && exitCode != STILL_ACTIVE;
    const auto start = StartTime(handle);
    CloseHandle(handle);
    return !ended && (!start || *start == process.start);
}
