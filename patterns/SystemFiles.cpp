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

FileDescriptor Opened(HANDLE handle)
{
    return FileDescriptor(handle == INVALID_HANDLE_VALUE ? kNoFile : handle);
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

// Others may go on reading, writing, renaming or deleting the file meanwhile, as on POSIX systems.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// ReadFile and WriteFile take a DWORD count.
DWORD ChunkOf(std::size_t size)
{
    return size < MAXDWORD ? static_cast<DWORD>(size) : MAXDWORD;
}

} // namespace

int OpenPlainFileForReading(const std::string& name, FileDescriptor& file, std::int64_t& size)
{
    const auto wide = Widened(name);
    if (!wide)
        return LastError();
    FileDescriptor opened(Opened(CreateFileW(wide->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)));
    if (!opened.IsOpen())
        return LastError();
    // A folder does not open at all without FILE_FLAG_BACKUP_SEMANTICS; this turns
    // away devices ("LPT1", "CON") and pipes.
    if (GetFileType(opened.Get()) != FILE_TYPE_DISK)
        return ERROR_NOT_SUPPORTED;
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(opened.Get(), &length))
        return LastError();
    size = length.QuadPart;
    file = std::move(opened);
    return 0;
}

int ReadSome(NativeFile file, std::span<std::uint8_t> into, std::size_t& got)
{
    got = 0;
    DWORD count = 0;
    if (!ReadFile(file, into.data(), ChunkOf(into.size()), &count, nullptr))
        return LastError();
    got = count;
    return 0;
}

int CreateNewFile(const std::string& name, FileDescriptor& file)
{
    const auto wide = Widened(name);
    if (!wide)
        return LastError();
    FileDescriptor created(Opened(CreateFileW(wide->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!created.IsOpen())
        return LastError();
    file = std::move(created);
    return 0;
}

bool IsNameTaken(int error)
{
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

void CopyPermissions(const std::string&, NativeFile)
{
}

int WriteSome(NativeFile file, std::span<const std::uint8_t> bytes, std::size_t& written)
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

int FlushToDisk(NativeFile file)
{
    return FlushFileBuffers(file) ? 0 : LastError();
}

int CloseFile(NativeFile file)
{
    return CloseHandle(file) ? 0 : LastError();
}

int MoveOver(const std::string& from, const std::string& to)
{
    const auto wideFrom = Widened(from);
    const auto wideTo = wideFrom ? Widened(to) : std::nullopt;
    if (!wideTo)
        return LastError();
    // A plain rename within the folder: the old file stays whole until the new one
    // takes its name. (ReplaceFileW would keep the old file's rights, but some of its
    // failures leave neither file under the target's name.)
    return MoveFileExW(wideFrom->c_str(), wideTo->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : LastError();
}

int RemoveFile(const std::string& name)
{
    const auto wide = Widened(name);
    if (!wide)
        return LastError();
    return DeleteFileW(wide->c_str()) ? 0 : LastError();
}

std::string ResolveLinks(const std::string& name)
{
    const auto wide = Widened(name);
    if (!wide)
        return name;
    // Opening with no access follows links and needs no rights on the file itself.
    const FileDescriptor file(Opened(CreateFileW(wide->c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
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

unsigned long CurrentProcessId()
{
    return GetCurrentProcessId();
}

#else // POSIX

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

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

// Best effort: the new contents are already safe, and some systems refuse to sync a folder.
void SyncFolder(const std::string& folder)
{
    const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen())
        ::fsync(dir.Get());
}

} // namespace

int OpenPlainFileForReading(const std::string& name, FileDescriptor& file, std::int64_t& size)
{
    // Non-blocking so that naming a pipe cannot hang the window.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno;
    FileDescriptor opened(fd);
    struct stat info {};
    if (::fstat(opened.Get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    size = info.st_size;
    file = std::move(opened);
    return 0;
}

int ReadSome(NativeFile file, std::span<std::uint8_t> into, std::size_t& got)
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

int CreateNewFile(const std::string& name, FileDescriptor& file)
{
    // 0666 lets the umask decide, as for any new file.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    file = FileDescriptor(fd);
    return 0;
}

bool IsNameTaken(int error)
{
    return error == EEXIST;
}

void CopyPermissions(const std::string& original, NativeFile file)
{
    struct stat old {};
    if (::stat(original.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(file, old.st_mode & 07777);
}

int WriteSome(NativeFile file, std::span<const std::uint8_t> bytes, std::size_t& written)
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

int FlushToDisk(NativeFile file)
{
    return ::fsync(file) == 0 ? 0 : errno;
}

int CloseFile(NativeFile file)
{
    return ::close(file) == 0 ? 0 : errno;
}

int MoveOver(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return errno;
    SyncFolder(FolderOf(to));
    return 0;
}

int RemoveFile(const std::string& name)
{
    return ::unlink(name.c_str()) == 0 ? 0 : errno;
}

std::string ResolveLinks(const std::string& name)
{
    std::error_code error;
    const auto resolved = std::filesystem::canonical(name, error);
    return error ? name : resolved.string();
}

unsigned long CurrentProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

#endif

std::string ErrorText(int error)
{
    return SystemErrorText(error);
}
