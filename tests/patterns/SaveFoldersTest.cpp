/*
 * Checks whether a folder can take a new file and where the documents folder is. The first
 * question is put to a real folder under the system's temporary directory, whose entries are
 * counted afterwards, because the answer is found by making a file there.
 */
#include "patterns/SaveFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Utf8(const fs::path& path)
{
    // u8string() gives char8_t text, which does not convert to std::string, so the bytes are
    // copied across one by one.
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

} // namespace

TEST(SaveFolders, AFolderTakesNewFilesWhenOneCanBeMadeThereAndTheTryLeavesNothing)
{
    const fs::path folder = fs::temp_directory_path() / "ravelon-save-folders-\xC3\xA9";
    // Remains of an interrupted run would upset the count of entries at the end.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "a file") << "x";
    // Each case: the folder asked about, then whether a save could make a file there.
    struct Case {
        std::string folder;
        bool takesNewFiles;
    };
    const Case cases[] = {
        {Utf8(folder), true},
        {Utf8(folder / "missing"), false},
        {Utf8(folder / "a file"), false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderTakesNewFiles(c.folder), c.takesNewFiles) << c.folder;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "the file made to find out is gone";
    fs::remove_all(folder);
}

TEST(SaveFolders, TheDocumentsFolderIsAFolderThere)
{
    const std::string documents = DocumentsFolder();
    ASSERT_FALSE(documents.empty());
    EXPECT_TRUE(fs::is_directory(fs::path(std::u8string(documents.begin(), documents.end())))) << documents;
}
