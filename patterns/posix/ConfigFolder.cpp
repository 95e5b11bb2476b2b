#include "patterns/ConfigFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace {

int MakeFolder(const std::string& path)
{
    // Only the user reads what the program remembers of them.
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

} // namespace

int MakeConfigFolder(std::string& path)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only as an absolute path; anything else is ignored, as the desktop does.
    if (config != nullptr && config[0] == '/') {
        path = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/')
            return ENOENT;
        path = std::string(home) + "/.config";
        if (const int error = MakeFolder(path); error != 0)
            return error;
    }
    if (const int error = MakeFolder(path); error != 0)
        return error;
    path += "/ravelon";
    return MakeFolder(path);
}
