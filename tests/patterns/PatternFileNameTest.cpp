#include "patterns/PatternFileName.h"

#include <gtest/gtest.h>

// The dialog's matching is Qt's; POSIX globbing stands in for it where the system has it
// (not MinGW's Windows headers).
#if __has_include(<fnmatch.h>)
#include <fnmatch.h>
#define RAVELON_HAS_FNMATCH 1
#endif

#include <sstream>
#include <string>
#include <vector>

TEST(PatternFileName, ReplacesOnlyTheExtensionOfTheFileName)
{
    struct Case { const char* chosen; PathStyle style; const char* saved; };
    const Case cases[] = {
        {"song.txt", PathStyle::Posix, "song.r"},
        {"song", PathStyle::Posix, "song.r"},
        {"song.r", PathStyle::Posix, "song.r"},
        {"song.R", PathStyle::Posix, "song.R"},  // picked in the dialog: the file it names, not a second one beside it
        {"C:\\Users\\u\\SONG.R", PathStyle::Windows, "C:\\Users\\u\\SONG.R"},
        {"lights.bak", PathStyle::Posix, "lights.r"},
        {"song.tar.gz", PathStyle::Posix, "song.tar.r"},
        {"song.", PathStyle::Posix, "song.r"},
        {"/home/u/my.dir/song", PathStyle::Posix, "/home/u/my.dir/song.r"},
        {"/home/u/my.dir/song.txt", PathStyle::Posix, "/home/u/my.dir/song.r"},
        {"/home/u/my.dir/", PathStyle::Posix, "/home/u/my.dir/.r"},
        {"my.dir\\song", PathStyle::Posix, "my.r"},  // a backslash is part of a POSIX file name
        {"C:\\Users\\u\\my.dir\\song", PathStyle::Windows, "C:\\Users\\u\\my.dir\\song.r"},
        {"C:\\Users\\u\\song.txt", PathStyle::Windows, "C:\\Users\\u\\song.r"},
        {"C:/Users/u/my.dir/song", PathStyle::Windows, "C:/Users/u/my.dir/song.r"},
        {"D:song.txt", PathStyle::Windows, "D:song.r"},
        {"D:my.dir\\", PathStyle::Windows, "D:my.dir\\.r"},
    };
    for (const auto& [chosen, style, saved] : cases)
        EXPECT_EQ(WithPatternExtension(chosen, style), saved) << chosen;
}

#ifdef RAVELON_HAS_FNMATCH
TEST(PatternFileName, PatternFilterShowsTheFilesSaveWrites)
{
    // The patterns are what the filter holds in its parentheses, as the dialog reads them.
    const std::string filter(kPatternFilesFilter);
    const auto open = filter.rfind('(');
    ASSERT_NE(open, std::string::npos);
    std::istringstream patterns(filter.substr(open + 1, filter.size() - open - 2));
    std::vector<std::string> list{std::istream_iterator<std::string>(patterns), std::istream_iterator<std::string>()};
    const auto shown = [&list](const std::string& name) {
        for (const auto& pattern : list) {
            if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
                return true;
        }
        return false;
    };
    EXPECT_EQ(filter.substr(0, open), "Ravelon files ");
    EXPECT_TRUE(shown(WithPatternExtension("song.txt")));
    EXPECT_TRUE(shown("SONG.R"));
    EXPECT_FALSE(shown("song.rr"));
    EXPECT_FALSE(shown("song.txt"));
    EXPECT_EQ(PatternDialogFilters(), "Ravelon files (*.r *.R);;All files (*)");
}
#endif
