/*
 * Converts file names to paths and back, reading and writing the bytes as UTF-8 through char8_t.
 */
#include "patterns/SystemPath.h"

#include <string_view>
#include <system_error>

std::filesystem::path AbsolutePath(const std::string& fileName)
{
    const std::u8string_view utf8(reinterpret_cast<const char8_t*>(fileName.data()), fileName.size());
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(utf8), error);
    if (error)
        path = std::filesystem::path(utf8);
    // Works on the text alone, without following links: "a/b/../c" becomes "a/c" even if b is a
    // link.
    return path.lexically_normal();
}

std::string SystemName(const std::filesystem::path& path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}
