/*
 * Checks how the documents folder is chosen, whether a folder accepts new files, and how the state
 * folder is created, all in a throwaway tree under the system's temporary directory. The fixture
 * builds that tree afresh for each test and removes it afterwards. The documents test passes its
 * home, configuration folder and variable as arguments, while the state folder test has to change
 * the process's real environment and put it back. The write test asks its question through a
 * helper for unprivileged users.
 */
#include "patterns/ConfigFolder.h"
#include "patterns/SaveFolders.h"

#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

struct UserFolders : ::testing::Test {
    UserFolders()
    {
        fs::remove_all(root);
        fs::create_directories(root / "home/.config");
        fs::create_directories(root / "home/Dokumente");
        fs::create_directories(root / "elsewhere");
    }
    ~UserFolders() override { fs::remove_all(root); }

    // Removes the previous case's file first, so that no setting carries over from one call to the
    // next. The stream is a temporary that closes at the end of its statement, so the text is on
    // disk before the folder is looked up.
    std::string DocumentsWith(const std::string& userDirs, const std::string& variable = "") const
    {
        fs::remove(root / "home/.config/user-dirs.dirs");
        if (userDirs != "-")
            std::ofstream(root / "home/.config/user-dirs.dirs") << userDirs;
        return DocumentsFolderFrom({(root / "home").string(), (root / "home/.config").string(), variable});
    }

    // The process id keeps test programs running at once apart. Tests within one process share the
    // path, which is why the constructor clears it first.
    const fs::path root = fs::temp_directory_path() / ("ravelon-user-folders-" + std::to_string(::getpid()));
};

} // namespace

TEST_F(UserFolders, DocumentsComeFromUserDirsThenTheEnvironmentThenHome)
{
    const std::string home = (root / "home").string();
    const std::string elsewhere = (root / "elsewhere").string();
    // Each case: user-dirs.dirs ("-": none), the environment's XDG_DOCUMENTS_DIR, then the folder.
    struct Case {
        std::string userDirs;
        std::string variable;
        std::string documents;
    };
    // Of the folders named here only home, home/Dokumente and elsewhere exist. So
    // "$HOME/Documents" gives elsewhere when the variable names it, and home when the variable is
    // empty.
    const Case cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "", home + "/Dokumente"},
        {"XDG_DOCUMENTS_DIR=\"" + elsewhere + "\"\n", "", elsewhere},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", elsewhere, home + "/Dokumente"},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", elsewhere, home},
        {"-", elsewhere, elsewhere},
        {"-", "", home},
        {"-", "relative/Documents", home},
        // A folder named that is not there yet: the next place that is.
        {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", elsewhere, elsewhere},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "", home},
        // Forms the desktop does not read either.
        {"XDG_DOCUMENTS_DIR=$HOME/Dokumente\n", "", home},
        {"XDG_DOCUMENTS_DIR=\"Dokumente\"\n", "", home},
        {"#XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "", home},
        {"XDG_DOCUMENTS_DIR=\"$HOMEX/Dokumente\"\n", "", home},
        // The last setting counts, as for the shell.
        {"XDG_DOCUMENTS_DIR=\"" + elsewhere + "\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "", home + "/Dokumente"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentsWith(c.userDirs, c.variable), c.documents) << c.userDirs << " | " << c.variable;
}

TEST_F(UserFolders, AFolderTheUserMayNotWriteTakesNoNewFiles)
{
    // Open to everyone but for writing, as the installed examples are.
    const fs::path examples = root / "examples";
    fs::create_directories(examples);
    // Replaces the whole mode with 0555, so even the owner has no write bit.
    fs::permissions(examples, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec
                                  | fs::perms::others_read | fs::perms::others_exec);
    // Another user needs search permission on the root to reach either folder; adding it keeps the
    // bits already there.
    fs::permissions(root, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    const fs::path own = root / "own";
    fs::create_directories(own);
    ASSERT_TRUE(unprivileged::GiveToUser(own.c_str()));
    // One digit per folder, examples first: "01" means refused, then accepted. No answer at all
    // skips the test instead of failing it.
    const std::optional<std::string> answer = unprivileged::Ask(true, [&] {
        return std::string(FolderTakesNewFiles(examples.string()) ? "1" : "0") + (FolderTakesNewFiles(own.string()) ? "1" : "0");
    });
    if (!answer)
        GTEST_SKIP() << "cannot drop to an unprivileged user here";
    EXPECT_EQ(*answer, "01") << "the examples' folder refuses, the user's own takes them";
    // Asking must leave nothing behind in the folder.
    EXPECT_TRUE(fs::is_empty(own));
}

// The unsaved steps' folder is made with every folder missing on its way: a fresh user has
// no ~/.local/state yet, and XDG_STATE_HOME may name a folder nobody made.
TEST_F(UserFolders, TheStateFolderIsMadeWithTheFoldersOnItsWay)
{
    // Copies the value, since a later setenv may invalidate getenv's pointer. An unset variable
    // stays distinct from an empty one.
    const auto kept = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> state = kept("XDG_STATE_HOME");
    const std::optional<std::string> home = kept("HOME");
    const auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    };
    struct Case {
        const char* what;
        std::optional<std::string> stateHome;
        fs::path expected;
    };
    const Case cases[] = {
        {"XDG_STATE_HOME naming folders not made yet", (root / "elsewhere/a/b/state").string(), root / "elsewhere/a/b/state/ravelon"},
        {"a fresh user's home", std::nullopt, root / "home/.local/state/ravelon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("HOME", (root / "home").c_str(), 1);
        restore("XDG_STATE_HOME", c.stateHome);
        std::string made;
        EXPECT_EQ(MakeStateFolder(made), 0);
        EXPECT_EQ(fs::path(made), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
        // The mask keeps the nine rwx bits, so the folder must be exactly 0700, whatever special
        // bits it inherits.
        EXPECT_EQ(fs::status(c.expected).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    // The loop uses EXPECT, not ASSERT, so a failed check still reaches these lines and later
    // tests see the original environment.
    restore("XDG_STATE_HOME", state);
    restore("HOME", home);
}
