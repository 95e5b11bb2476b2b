#include "patterns/FileReplacement.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNameAttempts = 100;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A hidden name beside the target, different on every attempt.
std::string TemporaryName(const std::string& target, int attempt)
{
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    return target.substr(0, nameStart) + "." + target.substr(nameStart) + "." + std::to_string(::getpid()) + "-" +
        std::to_string(tick) + "-" + std::to_string(attempt) + ".tmp";
}

// Once the rename is on the disk a power cut cannot bring the old version back.
// Best effort: the new contents are already safe, and some systems refuse to sync a folder.
void SyncFolder(const std::string& folder)
{
    const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen())
        ::fsync(dir.Get());
}

} // namespace

FileReplacement::FileReplacement(std::string target)
    : target_(std::move(target))
{
    CreateTemporary();
}

FileReplacement::~FileReplacement()
{
    file_.Close();
    if (!committed_ && !temporary_.empty())
        ::unlink(temporary_.c_str());
}

void FileReplacement::CreateTemporary()
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = TemporaryName(target_, attempt);
        // 0666 lets the umask decide, as for any new file.
        FileDescriptor file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.IsOpen()) {
            temporary_ = std::move(name);
            file_ = std::move(file);
            // The new version keeps the permissions the user gave the old one.
            struct stat old {};
            if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode))
                ::fchmod(file_.Get(), old.st_mode & 07777);
            return;
        }
        if (errno != EEXIST) {
            Fail(errno);
            return;
        }
    }
    Fail(EEXIST);
}

int FileReplacement::Fail(int error)
{
    error_ = error;
    return error;
}

int FileReplacement::Write(const void* bytes, std::size_t size)
{
    if (error_ != 0)
        return error_;
    const auto* next = static_cast<const std::uint8_t*>(bytes);
    while (size != 0) {
        const ssize_t written = ::write(file_.Get(), next, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return Fail(errno);
        if (written == 0)
            return Fail(EIO);
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int FileReplacement::Commit()
{
    if (error_ != 0)
        return error_;
    if (::fsync(file_.Get()) != 0)
        return Fail(errno);
    if (const int error = file_.Close(); error != 0)
        return Fail(error);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return Fail(errno);
    committed_ = true;
    SyncFolder(FolderOf(target_));
    return 0;
}
