#pragma once
// Where a save can go: whether a folder takes new files from this user, and the
// user's documents folder, where a save starts when the folder it would start in does
// not (the examples that come with the program, a read-only medium).

#include <string>

// Whether a new file can be made in `folder` (UTF-8 on Windows): the one sure test is to
// make one, so a temporary file of a save's kind is created there and removed at once.
bool FolderTakesNewFiles(const std::string& folder);

// The user's documents folder. Linux: XDG_DOCUMENTS_DIR as the desktop's user-dirs.dirs
// sets it, else as the environment sets it, else the home folder. Windows: the shell's
// Documents folder (UTF-8). "" where the system gives none.
std::string DocumentsFolder();

// Linux's rule, with what it reads given: the home folder, the user's configuration
// folder (where user-dirs.dirs lies) and the environment's XDG_DOCUMENTS_DIR ("" for none).
// A folder named that does not exist gives way to the next, as a desktop that has not
// made it yet would.
struct UserFolderSources {
    std::string home;
    std::string configHome;
    std::string documentsVariable;
};
std::string DocumentsFolderFrom(const UserFolderSources& sources);
