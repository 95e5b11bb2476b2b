#include "patterns/SystemFiles.h"

#include "core/SystemError.h"

#ifdef _WIN32

#include "patterns/WindowsPath.h"

#include <windows.h>

#include <climits>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

namespace {

int LastError()
{
    return static_cast<int>(GetLastError());
}

SystemHandle Opened(HANDLE handle)
{
    return SystemHandle(handle == INVALID_HANDLE_VALUE ? kNoHandle : handle);
}

// Nothing when the name is not valid UTF-8, with the reason left for LastError().
// A long name comes in the extended form, which Windows 7 needs past MAX_PATH.
std::optional<std::wstring> Widened(const std::string& name)
{
    if (name.empty())
        return std::wstring();
    if (name.size() > INT_MAX) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return std::nullopt;
    }
    const int length = static_cast<int>(name.size());
    const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, nullptr, 0);
    if (wideLength == 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, wide.data(), wideLength);
    return ForWindowsFileCalls(wide);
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
    const auto wide = Widened(name);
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
    const auto wide = Widened(name);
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
    const auto wide = Widened(PathIn(folder, name));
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
    const auto wide = Widened(PathIn(folder, name));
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
    const auto wide = Widened(PathIn(folder, name));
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
    const auto wideFrom = Widened(PathIn(folder, from));
    const auto wideTo = wideFrom ? Widened(PathIn(folder, to)) : std::nullopt;
    if (!wideTo)
        return LastError();
    // A plain rename within the folder: the old file stays whole until the new one
    // takes its name. (ReplaceFileW would keep the old file's rights, but some of its
    // failures leave neither file under the target's name.)
    return MoveFileExW(wideFrom->c_str(), wideTo->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : LastError();
}

int RemoveFileIn(const Folder& folder, const std::string& name)
{
    const auto wide = Widened(PathIn(folder, name));
    if (!wide)
        return LastError();
    return DeleteFileW(wide->c_str()) ? 0 : LastError();
}

std::vector<std::string> NamesIn(const Folder& folder)
{
    std::vector<std::string> names;
    const auto pattern = Widened(PathIn(folder, "*"));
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

std::string ResolveLinks(const std::string& name)
{
    const auto wide = Widened(name);
    if (!wide)
        return name;
    // Opening with no access follows links and needs no rights on the file itself.
    const SystemHandle file(Opened(CreateFileW(wide->c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!file.IsOpen())
        return name;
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
        return name;
    path.resize(length);
    return Narrowed(path);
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

#else // POSIX

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The moment a process started, in clock ticks since the system started; nothing
// where the system does not tell (no /proc) or will not tell this process.
std::optional<std::uint64_t> StartTime(std::uint64_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    // The command name in brackets may hold spaces and brackets itself; the fields after
    // its last ")" start with the third, the state, and the start time is the 22nd.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string field;
    for (int i = 3; i <= 22; ++i) {
        if (!(fields >> field))
            return std::nullopt;
    }
    try {
        return std::stoull(field);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Takes what an open returned, and keeps it only if it is a plain file, whose length it tells.
int KeepIfPlainFile(int fd, SystemHandle& file, std::int64_t& size)
{
    if (fd < 0)
        return errno;
    SystemHandle opened(fd);
    struct stat info {};
    if (::fstat(opened.Get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? EISDIR : NotPlainFileError();
    size = info.st_size;
    file = std::move(opened);
    return 0;
}

} // namespace

int OpenPlainFileForReading(const std::string& name, SystemHandle& file, std::int64_t& size)
{
    // Non-blocking so that naming a pipe cannot hang the window.
    return KeepIfPlainFile(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK), file, size);
}

int NotPlainFileError()
{
    // Its text, "Inappropriate ioctl for device", would say nothing to a user; the window words it.
    return ENOTTY;
}

int ReadSome(NativeHandle file, std::span<std::uint8_t> into, std::size_t& got)
{
    got = 0;
    for (;;) {
        const ssize_t count = ::read(file, into.data(), into.size());
        if (count >= 0) {
            got = static_cast<std::size_t>(count);
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

int OpenFolder(const std::string& path, Folder& folder)
{
    const std::string name = path.empty() ? std::string(".") : path;
    // Read access lets a save list the folder for leftovers and flush the rename to the
    // disk; a folder that refuses it can still be written in.
    int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
    if (fd < 0 && errno == EACCES)
        fd = ::open(name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
    if (fd < 0)
        return errno;
    folder.path = name;
    folder.handle = SystemHandle(fd);
    return 0;
}

int LookUp(const Folder& folder, const std::string& name, FileFacts& facts)
{
    facts = {};
    struct stat info {};
    if (::fstatat(folder.handle.Get(), name.c_str(), &info, 0) != 0)
        return errno == ENOENT ? 0 : errno;
    facts.exists = true;
    facts.plain = S_ISREG(info.st_mode);
    // The effective ids decide, as for open; root may write whatever the mode says.
    if (::faccessat(folder.handle.Get(), name.c_str(), W_OK, AT_EACCESS) != 0)
        facts.writeRefusal = errno;
    facts.links = info.st_nlink;
    facts.mode = info.st_mode & 07777;
    facts.owner = info.st_uid;
    facts.group = info.st_gid;
    return 0;
}

int CreateNewFileIn(const Folder& folder, const std::string& name, SystemHandle& file)
{
    // 0666 lets the umask decide, as for any new file.
    const int fd = ::openat(folder.handle.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    file = SystemHandle(fd);
    return 0;
}

bool IsNameTaken(int error)
{
    return error == EEXIST;
}

bool RefusesNewFiles(int error)
{
    return error == EACCES || error == EPERM;
}

int OpenForOverwriteIn(const Folder& folder, const std::string& name, SystemHandle& file)
{
    // Non-blocking only so that a pipe put there meanwhile cannot hang the save; it is then refused.
    std::int64_t size = 0;
    return KeepIfPlainFile(::openat(folder.handle.Get(), name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK), file, size);
}

void CopyOwnership(const FileFacts& original, NativeHandle file)
{
    if (!original.exists || !original.plain)
        return;
    // Owner and group first: changing them clears the set-id bits, which the mode then
    // gives back. Whoever may not give the owner may still give a group they belong to.
    if (::fchown(file, original.owner, original.group) != 0)
        ::fchown(file, static_cast<uid_t>(-1), original.group);
    ::fchmod(file, original.mode);
}

int WriteSome(NativeHandle file, std::span<const std::uint8_t> bytes, std::size_t& written)
{
    written = 0;
    for (;;) {
        const ssize_t count = ::write(file, bytes.data(), bytes.size());
        if (count > 0) {
            written = static_cast<std::size_t>(count);
            return 0;
        }
        if (count == 0)
            return EIO;
        if (errno != EINTR)
            return errno;
    }
}

int TruncateTo(NativeHandle file, std::int64_t length)
{
    return ::ftruncate(file, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

int FlushToDisk(NativeHandle file)
{
    return ::fsync(file) == 0 ? 0 : errno;
}

int MoveOverIn(const Folder& folder, const std::string& from, const std::string& to)
{
    if (::renameat(folder.handle.Get(), from.c_str(), folder.handle.Get(), to.c_str()) != 0)
        return errno;
    // Best effort: the new contents are already safe, and some systems refuse to sync a
    // folder (or a folder held without read access).
    ::fsync(folder.handle.Get());
    return 0;
}

int RemoveFileIn(const Folder& folder, const std::string& name)
{
    return ::unlinkat(folder.handle.Get(), name.c_str(), 0) == 0 ? 0 : errno;
}

std::vector<std::string> NamesIn(const Folder& folder)
{
    std::vector<std::string> names;
    // A descriptor of its own, which closedir closes.
    const int fd = ::openat(folder.handle.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR* const listing = ::fdopendir(fd);
    if (listing == nullptr) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(listing))
        names.emplace_back(entry->d_name);
    ::closedir(listing);
    return names;
}

std::string ResolveLinks(const std::string& name)
{
    std::string path = name;
    // As many links as the system itself follows; past that, opening the name says why.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            return path;
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    return path;
}

ProcessStamp CurrentProcessStamp()
{
    ProcessStamp self;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        self.host = host;
    std::ifstream("/proc/sys/kernel/random/boot_id") >> self.boot;
    // Process ids are told apart by their namespace: a container has its own.
    struct stat space {};
    if (::stat("/proc/self/ns/pid", &space) == 0)
        self.space = std::to_string(space.st_ino);
    self.pid = static_cast<std::uint64_t>(::getpid());
    self.start = StartTime(self.pid).value_or(0);
    return self;
}

bool IsProcessRunning(const ProcessStamp& process)
{
    // Id 0 (and anything that is no process id) would signal a whole group: never proved gone.
    if (process.pid == 0 || process.pid > static_cast<std::uint64_t>(INT_MAX))
        return true;
    if (::kill(static_cast<pid_t>(process.pid), 0) != 0 && errno == ESRCH)
        return false;
    const auto start = StartTime(process.pid);
    return !start || *start == process.start;
}

#endif

std::string ErrorText(int error)
{
    return SystemErrorText(error);
}

int WriteAll(NativeHandle file, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        std::size_t written = 0;
        if (const int error = WriteSome(file, bytes, written); error != 0)
            return error;
        bytes = bytes.subspan(written);
    }
    return 0;
}
