/*
 * Checks how ExtendedLengthPath turns a name and a current folder into the name to hand to Windows
 * calls. The first test covers names whose full path is too long: relative, rooted, drive and
 * network names are completed, tidied and given the extended prefix. The second covers names that
 * must come back unchanged, being short, extended already, devices, or impossible to complete. The
 * third pins the exact length where one turns into the other. The current folder is an argument,
 * so each case fixes the folder a relative name starts from.
 */
#include "patterns/WindowsPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two folders whose names together pass the old limit of 260 characters.
const std::wstring kLong = std::wstring(150, L'a') + L"\\" + std::wstring(150, L'b');
// Expected values use kLong even where the input uses this one: Windows does not turn slashes into
// backslashes behind the extended prefix, so the conversion must be done before it is added.
const std::wstring kLongSlashed = std::wstring(150, L'a') + L"/" + std::wstring(150, L'b');
const std::wstring kFolder = L"C:\\work\\songs";

struct Case {
    std::wstring name;
    std::wstring currentFolder;
    std::wstring expected;
    const char* what;
};

} // namespace

TEST(WindowsPath, LongNamesTakeTheExtendedFormOfTheirFullPath)
{
    // kLong is 150 + 1 + 150 = 301 characters, so every name here passes the limit whatever comes
    // before it, and only the form of the result is in question.
    const Case cases[] = {
        {L"C:\\" + kLong + L"\\song.r", kFolder, L"\\\\?\\C:\\" + kLong + L"\\song.r", "a drive path"},
        {L"c:/" + kLongSlashed + L"/song.r", kFolder, L"\\\\?\\c:\\" + kLong + L"\\song.r", "forward slashes"},
        {kLong + L"\\song.r", kFolder, L"\\\\?\\C:\\work\\songs\\" + kLong + L"\\song.r", "relative to the current folder"},
        {L"\\" + kLong, kFolder, L"\\\\?\\C:\\" + kLong, "relative to the current drive's root"},
        {L"C:" + kLong, kFolder, L"\\\\?\\C:\\work\\songs\\" + kLong, "relative to the current folder of its drive"},
        {L"D:" + kLong, kFolder, L"\\\\?\\D:\\" + kLong, "another drive: from its root"},
        {L"\\\\server\\share\\" + kLong, kFolder, L"\\\\?\\UNC\\server\\share\\" + kLong, "a network path"},
        {L"//server/share/" + kLongSlashed, kFolder, L"\\\\?\\UNC\\server\\share\\" + kLong, "a network path in slashes"},
        {kLong, L"\\\\server\\share\\songs", L"\\\\?\\UNC\\server\\share\\songs\\" + kLong, "relative, in a network folder"},
        {L"\\" + kLong, L"\\\\server\\share\\songs", L"\\\\?\\UNC\\server\\share\\" + kLong, "rooted, in a network folder"},
        {kLong, L"\\\\?\\C:\\work", L"\\\\?\\C:\\work\\" + kLong, "an extended current folder"},
        {L"C:\\work\\.\\x\\..\\\\" + kLong + L"\\song.r", kFolder, L"\\\\?\\C:\\work\\" + kLong + L"\\song.r", ". and .. resolved"},
        {L"C:\\..\\..\\" + kLong, kFolder, L"\\\\?\\C:\\" + kLong, ".. never climbs above the root"},
        {L"\\\\server\\share\\..\\" + kLong, kFolder, L"\\\\?\\UNC\\server\\share\\" + kLong, "nor above the share"},
        {L"C:\\dir.\\" + kLong + L"\\song. . ", kFolder, L"\\\\?\\C:\\dir\\" + kLong + L"\\song", "dots and spaces trimmed"},
        {L"C:\\...\\" + kLong + L"\\LPT10.r", kFolder, L"\\\\?\\C:\\...\\" + kLong + L"\\LPT10.r", "names that only look special"},
    };
    for (const auto& [name, folder, expected, what] : cases)
        EXPECT_EQ(ExtendedLengthPath(name, folder), expected) << what;
}

TEST(WindowsPath, OtherNamesStayAsTheyAre)
{
    // The expected field stays empty because the loop compares the result with the name itself.
    const Case cases[] = {
        {L"C:\\work\\song.r", kFolder, {}, "short"},
        {L"song.r", kFolder, {}, "short and relative"},
        {L"", kFolder, {}, "empty"},
        {L"\\\\?\\C:\\" + kLong, kFolder, {}, "extended already"},
        {L"\\\\?\\UNC\\server\\share\\" + kLong, kFolder, {}, "a network path extended already"},
        {L"\\\\.\\LPT1", kFolder, {}, "a device"},
        {L"C:\\" + kLong + L"\\NUL.r", kFolder, {}, "a DOS device name: the extended form would make it a file"},
        {L"C:\\" + kLong + L"\\lpt1", kFolder, {}, "in any case"},
        {L"C:\\" + kLong + L"\\con .txt", kFolder, {}, "with spaces before the extension"},
        {L"\\\\server", kFolder, {}, "a server without a share"},
        {kLong, L"", {}, "relative, with no current folder to complete it from"},
    };
    for (const auto& [name, folder, expected, what] : cases)
        EXPECT_EQ(ExtendedLengthPath(name, folder), name) << what;
}

TEST(WindowsPath, TheFullPathDecidesAtTheLimit)
{
    // "C:\work\songs\" is 14 characters: with a 245-character name the full path has 259, the
    // longest the old calls take; one more and it needs the extended form.
    const std::wstring fits(245, L'n');
    const std::wstring over(246, L'n');
    EXPECT_EQ(ExtendedLengthPath(fits, kFolder), fits);
    EXPECT_EQ(ExtendedLengthPath(over, kFolder), L"\\\\?\\C:\\work\\songs\\" + over);
    // The same two lengths written out in full, 259 and 260 characters: a relative and an absolute
    // spelling of one file must change form at the same character.
    EXPECT_EQ(ExtendedLengthPath(L"C:\\work\\songs\\" + fits, kFolder), L"C:\\work\\songs\\" + fits);
    EXPECT_EQ(ExtendedLengthPath(L"C:\\work\\songs\\" + over, kFolder), L"\\\\?\\C:\\work\\songs\\" + over);
}
