#include "patterns/SaveFolders.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace {

bool IsFolder(const std::string& path)
{
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs: a line XDG_DOCUMENTS_DIR="$HOME/..."
// or ="/...", in shell quoting; nothing for any other form, which the desktop ignores too.
std::string FromUserDirs(const UserFolderSources& sources)
{
    std::ifstream file(sources.configHome + "/user-dirs.dirs");
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=\"";
    std::string found;
    for (std::string line; std::getline(file, line);) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value;
        bool closed = false;
        for (std::size_t i = start + key.size(); i < line.size(); ++i) {
            if (line[i] == '"') {
                closed = true;
                break;
            }
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            value += line[i];
        }
        if (!closed)
            continue;
        // The last line that sets it counts, as it would for the shell.
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
            found = sources.home + value.substr(5);
        else if (!value.empty() && value[0] == '/')
            found = value;
    }
    return found;
}

} // namespace

std::string DocumentsFolderFrom(const UserFolderSources& sources)
{
    if (const std::string listed = FromUserDirs(sources); IsFolder(listed))
        return listed;
    if (!sources.documentsVariable.empty() && sources.documentsVariable[0] == '/' && IsFolder(sources.documentsVariable))
        return sources.documentsVariable;
    return sources.home;
}

std::string DocumentsFolder()
{
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value != nullptr ? value : "");
    };
    UserFolderSources sources{variable("HOME"), variable("XDG_CONFIG_HOME"), variable("XDG_DOCUMENTS_DIR")};
    // As for the program's own settings: a relative XDG_CONFIG_HOME is ignored.
    if (sources.configHome.empty() || sources.configHome[0] != '/')
        sources.configHome = sources.home + "/.config";
    if (sources.home.empty() || sources.home[0] != '/')
        return {};
    return DocumentsFolderFrom(sources);
}
