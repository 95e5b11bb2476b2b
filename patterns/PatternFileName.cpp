#include "patterns/PatternFileName.h"

namespace {

std::string_view FolderEnds(PathStyle style)
{
    return style == PathStyle::Windows ? std::string_view("\\/:") : std::string_view("/");
}

} // namespace

std::string WithPatternExtension(std::string_view name, PathStyle style)
{
    const std::size_t lastFolderEnd = name.find_last_of(FolderEnds(style));
    const std::size_t fileStart = lastFolderEnd == std::string_view::npos ? 0 : lastFolderEnd + 1;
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
