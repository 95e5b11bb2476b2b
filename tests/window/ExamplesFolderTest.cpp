/*
 * Checks where the examples are looked for, given the program's folder. Each case builds its
 * layout under a temporary root, asks ExamplesFolderBeside, and expects the folder's path or an
 * empty string. The root is removed at the end.
 */
#include "window/ExamplesFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The answer is compared as text, so it must come without ".." parts, like the normalised path
// here. u8string may hold char8_t, hence the copy into a plain string.
std::string Utf8(const fs::path& path)
{
    const std::u8string name = path.lexically_normal().u8string();
    return std::string(name.begin(), name.end());
}

} // namespace

TEST(ExamplesFolder, BesideTheProgramOrInTheSharedFolderOfItsPrefix)
{
    const fs::path root = fs::temp_directory_path() / ("ravelon-examples-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Leftovers of an interrupted run could make a folder exist where a case needs none.
    fs::remove_all(root);
    struct Case {
        const char* layout;
        fs::path program;       // the folder the program runs from
        fs::path examples;      // made beside it, or none
        bool found;
    };
    const Case cases[] = {
        {"the Windows downloads", root / "Ravelon", root / "Ravelon" / "examples", true},
        {"installed under a prefix", root / "usr" / "bin", root / "usr" / "share" / "ravelon" / "examples", true},
        {"a build folder", root / "build", {}, false},
        {"a file where the folder would be", root / "odd" / "bin", root / "odd" / "share" / "ravelon" / "examples", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        fs::create_directories(c.program);
        if (!c.examples.empty() && c.found) {
            fs::create_directories(c.examples);
        } else if (!c.examples.empty()) {
            // Only the parent is made, then a plain file takes the folder's name: existing is not
            // enough to be found.
            fs::create_directories(c.examples.parent_path());
            std::ofstream(c.examples) << "not a folder";
        }
        EXPECT_EQ(ExamplesFolderBeside(Utf8(c.program)), c.found ? Utf8(c.examples) : std::string());
    }
    EXPECT_EQ(ExamplesFolderBeside(""), "");
    fs::remove_all(root);
}
