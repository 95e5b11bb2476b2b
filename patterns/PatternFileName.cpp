#include "patterns/PatternFileName.h"

namespace {

std::string_view FolderEnds(PathStyle style)
{
    return style == PathStyle::Windows ? std::string_view("\\/:") : std::string_view("/");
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
    const bool hasExtension = dot != std::string_view::npos && dot >= fileStart;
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
