#include "patterns/SystemFiles.h"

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

int SameName(const std::string& name, std::string& target)
{
    target = name;
    return 0;
}

bool IsSameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The path the system gives for what a descriptor was opened on; nothing for one it
// cannot name from here (deleted, or outside this process's view of the file system).
std::optional<std::string> PathOfOpened(int fd)
{
    const std::string entry = "/proc/self/fd/" + std::to_string(fd);
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink(entry.c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size() || path.front() != '/')
        return std::nullopt;
    path.resize(static_cast<std::size_t>(length));
    return path;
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

int FindSaveTarget(const std::string& name, std::string& target)
{
    // The system resolves the name itself, links and all, so its rules hold: at most 40
    // links, and where fs.protected_symlinks or fs.protected_regular say so, no link or
    // file another user put in a shared sticky folder. O_PATH opens anything, a device
    // or a pipe too, without touching it.
    struct stat own {};
    if (::lstat(name.c_str(), &own) != 0)
        return errno == ENOENT ? SameName(name, target) : errno;
    const bool link = S_ISLNK(own.st_mode);
    SystemHandle found(::open(name.c_str(), O_PATH | O_CLOEXEC));
    bool created = false;
    if (!found.IsOpen() && errno == ENOENT && link) {
        // A link to nothing yet: its target is created where a plain write would create it.
        found = SystemHandle(::open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
        created = found.IsOpen();
    }
    if (!found.IsOpen())
        return errno;
    struct stat info {};
    if (::fstat(found.Get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? EISDIR : NotPlainFileError();
    if (!created) {
        // Opened as a plain write opens it, short of cutting it: refused where that write
        // would be. Non-blocking in case a pipe took its place meanwhile.
        const SystemHandle written(::open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
        struct stat opened {};
        if (!written.IsOpen())
            return errno;
        if (::fstat(written.Get(), &opened) != 0)
            return errno;
        if (!IsSameFile(opened, info))
            return S_ISREG(opened.st_mode) ? ENOENT : NotPlainFileError();
    }
    if (!link)
        return SameName(name, target);
    // The new version is renamed over the file the link leads to, in that file's folder.
    const auto path = PathOfOpened(found.Get());
    struct stat there {};
    if (!path || ::lstat(path->c_str(), &there) != 0 || !IsSameFile(there, info))
        return ENOENT;
    target = *path;
    return 0;
}

ProcessStamp CurrentProcessStamp()
{
    ProcessStamp self;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        self.host = host;
    std::ifstream("/proc/sys/kernel/random/boot_id") >> self.boot;
    // Systems without systemd may keep it where D-Bus puts it.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (std::ifstream(path) >> self.machine)
            break;
    }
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
