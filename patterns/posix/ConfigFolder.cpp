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

// $VARIABLE where it is an absolute path (anything else is ignored, as the desktop
// does), or `inHome` under the home folder; `home` is set when it is the latter.
int UserFolder(const char* variable, const char* inHome, std::string& path, std::string& home)
{
    const char* given = std::getenv(variable);
    if (given != nullptr && given[0] == '/') {
        path = given;
        return 0;
    }
    const char* user = std::getenv("HOME");
    if (user == nullptr || user[0] != '/')
        return ENOENT;
    home = user;
    path = home + inHome;
    return 0;
}

int UserConfigFolder(std::string& path)
{
    std::string home;
    return UserFolder("XDG_CONFIG_HOME", "/.config", path, home);
}

int UserStateFolder(std::string& state, std::string& home)
{
    return UserFolder("XDG_STATE_HOME", "/.local/state", state, home);
}

} // namespace

int FindConfigFolder(std::string& path)
{
    std::string user;
    if (const int error = UserConfigFolder(user); error != 0)
        return error;
    path = user + "/ravelon";
    return 0;
}

int MakeConfigFolder(std::string& path)
{
    std::string user;
    if (const int error = UserConfigFolder(user); error != 0)
        return error;
    if (const int error = MakeFolder(user); error != 0)
        return error;
    path = user + "/ravelon";
    return MakeFolder(path);
}

int FindStateFolder(std::string& path)
{
    std::string state;
    std::string home;
    if (const int error = UserStateFolder(state, home); error != 0)
        return error;
    path = state + "/ravelon";
    return 0;
}

int MakeStateFolder(std::string& path)
{
    std::string state;
    std::string home;
    if (const int error = UserStateFolder(state, home); error != 0)
        return error;
    // Every missing folder on the way is made, as for a fresh user's ~/.local/state or an
    // XDG_STATE_HOME that names a folder not made yet; those that exist are left as they are.
    for (std::size_t slash = state.find('/', home.empty() ? 1 : home.size() + 1); slash != std::string::npos;
         slash = state.find('/', slash + 1)) {
        if (const int error = MakeFolder(state.substr(0, slash)); error != 0)
            return error;
    }
    if (const int error = MakeFolder(state); error != 0)
        return error;
    path = state + "/ravelon";
    return MakeFolder(path);
}
