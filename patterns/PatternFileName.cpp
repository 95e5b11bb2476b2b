/*
 * Gives a name the pattern extension and builds the dialogs' filter string. WithPatternExtension
 * relies on FileNameStart to tell a dot in the file's own name from one in a folder's.
 */
#include "patterns/PatternFileName.h"

#include <algorithm>
#include <cctype>

namespace {

std::string_view FolderEnds(PathStyle style)
{
    // The colon counts too, so in "C:song" the file's name starts at 2.
    return style == PathStyle::Windows ? std::string_view("\\/:") : std::string_view("/");
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    // Without the cast, a char above 0x7F could be negative, for which tolower is undefined.
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::size_t FileNameStart(std::string_view path, PathStyle style)
{
    const std::size_t lastFolderEnd = path.find_last_of(FolderEnds(style));
    return lastFolderEnd == std::string_view::npos ? 0 : lastFolderEnd + 1;
}

std::string WithPatternExtension(std::string_view name, PathStyle style)
{
    const std::size_t fileStart = FileNameStart(name, style);
    const std::size_t dot = name.rfind('.');
    // In "my.dir/song" the dot at 2 lies before fileStart 7, so the whole name is kept and gains
    // ".r".
    const bool hasExtension = dot != std::string_view::npos && dot >= fileStart;
    // ".R" is ours too: an existing "X.R" picked in the dialog is saved over, not
    // joined by an "X.r" beside it.
    if (hasExtension && SameIgnoringCase(name.substr(dot), kPatternExtension))
        return std::string(name);
    std::string result(hasExtension ? name.substr(0, dot) : name);
    result += kPatternExtension;
    return result;
}

std::string PatternDialogFilters()
{
    std::string filters(kPatternFilesFilter);
    filters += ";;";
    filters += kAllFilesFilter;
    return filters;
}
