/*
 * Tries the two places in order and returns the first that is a directory, so a folder beside the
 * program wins.
 */
#include "window/ExamplesFolder.h"

#include <filesystem>
#include <system_error>

namespace {

// Through the path type in UTF-8, so that Windows' names survive whatever the ANSI code page.
std::filesystem::path PathOf(const std::string& name)
{
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string NameOf(const std::filesystem::path& path)
{
    // Normalizing drops the ".." by text alone: /usr/bin/../share/ravelon/examples becomes
    // /usr/share/ravelon/examples.
    const std::u8string name = path.lexically_normal().u8string();
    return std::string(name.begin(), name.end());
}

} // namespace

std::string ExamplesFolderBeside(const std::string& programFolder)
{
    if (programFolder.empty())
        return {};
    const std::filesystem::path program = PathOf(programFolder);
    for (const std::filesystem::path& candidate : {program / "examples", program / ".." / "share" / "ravelon" / "examples"}) {
        // With an error code passed, a candidate that cannot be examined is skipped instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::is_directory(candidate, error))
            return NameOf(candidate);
    }
    return {};
}
