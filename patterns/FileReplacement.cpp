#include "patterns/FileReplacement.h"

#include "patterns/PatternFileName.h"
#include "patterns/SystemFiles.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace {

constexpr int kNameAttempts = 100;

// Enough of the target's name to tell the temporary file apart, short enough that the
// additions never push a name the file system takes over its length limit.
constexpr std::size_t kNameKept = 64;

// The first `limit` bytes of a name, cut back so no UTF-8 character is split.
std::string_view Shortened(std::string_view name, std::size_t limit)
{
    if (name.size() <= limit)
        return name;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

// A name beside the target (hidden on POSIX systems by its leading dot), different
// on every attempt.
std::string TemporaryName(const std::string& target, int attempt)
{
    const std::size_t nameStart = FileNameStart(target);
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    return target.substr(0, nameStart) + "." + std::string(Shortened(std::string_view(target).substr(nameStart), kNameKept)) + "." +
        std::to_string(CurrentProcessId()) + "-" + std::to_string(tick) + "-" + std::to_string(attempt) + ".tmp";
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
        RemoveFile(temporary_);
}

void FileReplacement::CreateTemporary()
{
    int error = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = TemporaryName(target_, attempt);
        error = CreateNewFile(name, file_);
        if (error == 0) {
            temporary_ = std::move(name);
            // The new version keeps the permissions the user gave the old one.
            CopyPermissions(target_, file_.Get());
            return;
        }
        if (!IsNameTaken(error))
            break;
    }
    Fail(error);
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
    std::span rest(static_cast<const std::uint8_t*>(bytes), size);
    while (!rest.empty()) {
        std::size_t written = 0;
        if (const int error = WriteSome(file_.Get(), rest, written); error != 0)
            return Fail(error);
        rest = rest.subspan(written);
    }
    return 0;
}

int FileReplacement::Commit()
{
    if (error_ != 0)
        return error_;
    if (const int error = FlushToDisk(file_.Get()); error != 0)
        return Fail(error);
    if (const int error = file_.Close(); error != 0)
        return Fail(error);
    if (const int error = MoveOver(temporary_, target_); error != 0)
        return Fail(error);
    committed_ = true;
    return 0;
}
