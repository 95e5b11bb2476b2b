#include "patterns/TemporaryFileName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const ProcessStamp kSelf{"desk-7.example.org", "0f3a9c", "4026531836", 4242, 987654, "5e1f"};

bool NoneRunning(const ProcessStamp&)
{
    return false;
}

bool AllRunning(const ProcessStamp&)
{
    return true;
}

} // namespace

TEST(TemporaryFileName, NamesTheWriterAndNothingElseReadsAsOne)
{
    const std::string name = TemporaryFileName(kSelf, 3);
    EXPECT_EQ(WriterOfTemporaryFile(name), kSelf) << name;
    EXPECT_EQ(name.front(), '.');

    // Host names keep their dots and dashes; a character a file name should not carry is replaced.
    const ProcessStamp odd{"a/b\\c", "", "", 1, 2, ""};
    const auto back = WriterOfTemporaryFile(TemporaryFileName(odd, 0));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->host, "a_b_c");
    EXPECT_EQ(back->pid, 1u);

    for (const char* other : {"song.r", ".song.r.tmp", ".ravelon-.tmp", ".ravelon-ab-1-2-3.host.tmp", ".ravelon-ab-1-x-3-4.host.tmp",
                              ".ravelon-a_b-1-2-3-4.host.tmp", ".ravelon-ab-1-2-3-4.host.tmp.r", ".ravelon-ab-1-2-3-4..tmp"})
        EXPECT_FALSE(WriterOfTemporaryFile(other).has_value()) << other;
}

TEST(TemporaryFileName, LengthNeverDependsOnTheTarget)
{
    // The longest stamp the systems give: a 64-byte host, boot and machine ids and
    // 20-digit numbers, within the 255 bytes every file system takes for a name.
    const ProcessStamp longest{std::string(200, 'h'), std::string(32, 'f'), std::string(20, '9'), UINT64_MAX, UINT64_MAX, std::string(36, 'e')};
    EXPECT_LE(TemporaryFileName(longest, 99).size(), 255u);
}

TEST(TemporaryFileName, OnlyProvablyDeadWritersLeaveLeftOvers)
{
    struct Case {
        const char* what;
        ProcessStamp writer;
        bool (*isRunning)(const ProcessStamp&);
        bool leftOver;
    };
    // Each writer as a later save reads it back from its file's name.
    const auto written = [](const char* host, const char* boot, const char* space, std::uint64_t pid, const char* machine = kSelf.machine.c_str()) {
        return *WriterOfTemporaryFile(TemporaryFileName(ProcessStamp{host, boot, space, pid, kSelf.start, machine}, 0));
    };
    const char* const host = kSelf.host.c_str();
    const char* const boot = kSelf.boot.c_str();
    const char* const space = kSelf.space.c_str();
    const Case cases[] = {
        {"a process that has ended", written(host, boot, space, 17), NoneRunning, true},
        {"a process still running", written(host, boot, space, 17), AllRunning, false},
        {"an earlier run of the system", written(host, "77aa", space, 17), AllRunning, true},
        {"another machine", written("other", boot, space, 17), NoneRunning, false},
        {"another set of process ids", written(host, boot, "1", 17), NoneRunning, false},
        {"a system that gives no boot id", written(host, "", space, 17), NoneRunning, false},
        // Machines with one host name, sharing a folder: another boot is another machine's
        // unless the machine ids show it is this machine's.
        {"another machine of the same name", written(host, "77aa", space, 17, "9c0d"), NoneRunning, false},
        {"another boot, no machine id", written(host, "77aa", space, 17, ""), NoneRunning, false},
        {"the same boot, whatever the machine id", written(host, boot, space, 17, ""), NoneRunning, true},
    };
    for (const auto& [what, writer, isRunning, leftOver] : cases)
        EXPECT_EQ(IsLeftOver(writer, kSelf, isRunning), leftOver) << what;

    // Systems without boot ids (Windows) tell runs apart by start times, on this machine only.
    ProcessStamp windows = kSelf;
    windows.boot.clear();
    ProcessStamp sameName = windows;
    sameName.machine = "9c0d";
    EXPECT_TRUE(IsLeftOver(*WriterOfTemporaryFile(TemporaryFileName(windows, 0)), windows, NoneRunning));
    EXPECT_FALSE(IsLeftOver(*WriterOfTemporaryFile(TemporaryFileName(sameName, 0)), windows, NoneRunning));
}
