// Pattern files on the Windows API: the counterpart of PatternFilePosixTest, which uses
// POSIX calls. Names are UTF-8 in the program and UTF-16 on the system; the test
// builds both from std::filesystem paths.
#include "patterns/FileReplacement.h"
#include "patterns/PatternFile.h"
#include "patterns/SystemFiles.h"
#include "patterns/TemporaryFileName.h"
#include "patterns/WindowsPath.h"
#include "patterns/windows/WindowsFileCalls.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The path as the system calls take it: in the extended form when it is long.
fs::path Native(const fs::path& path)
{
    return fs::path(ForWindowsFileCalls(path.wstring()));
}

StepTable CountingSteps(int steps)
{
    StepTable table(steps + 1);
    for (int r = 1; r <= steps; ++r)
        table.ByteToStep(r, r);
    return table;
}

Bytes StepBytesOf(const StepTable& table, int firstRow, int lastRow)
{
    Bytes bytes;
    for (int r = firstRow; r <= lastRow; ++r)
        bytes.push_back(table.StepToByte(r));
    return bytes;
}

// The names in a folder. By the system's calls: MinGW's std::filesystem misreads extended paths.
std::vector<fs::path> Entries(const fs::path& folder)
{
    std::vector<fs::path> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(Native(folder / "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.emplace_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

void RemoveTree(const fs::path& path)
{
    if ((GetFileAttributesW(Native(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(Native(path).c_str());
        return;
    }
    for (const auto& name : Entries(path))
        RemoveTree(path / name);
    RemoveDirectoryW(Native(path).c_str());
}

class PatternFileWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("ravelon-patterns-" + std::to_string(GetCurrentProcessId()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        RemoveTree(folder_);
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    }
    void TearDown() override { RemoveTree(folder_); }

    static void WriteFile(const fs::path& path, const Bytes& bytes)
    {
        std::ofstream out(Native(path), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << Utf8(path);
    }
    static Bytes ReadFile(const fs::path& path)
    {
        std::ifstream in(Native(path), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path folder_;
};

// Holds a file open as another program might: reading, and sharing nothing.
class HeldOpen {
public:
    explicit HeldOpen(const fs::path& path)
        : handle_(CreateFileW(Native(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldOpen()
    {
        if (IsOpen())
            CloseHandle(handle_);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

} // namespace

TEST_F(PatternFileWindowsTest, NamesInAnyScriptSaveAndLoad)
{
    // Latin, Greek, CJK and a character outside the basic plane (two UTF-16 units).
    const fs::path path = folder_ / fs::path(u8"Lichtspiel-äöü-φως-光-\U0001F3B5.r");
    const StepTable saved = CountingSteps(300);
    const SaveResult save = SavePatternFile(saved, Utf8(path));
    ASSERT_TRUE(save.saved) << save.reason;
    // Found under its UTF-16 name, so the name was not mangled through a code page.
    EXPECT_EQ(ReadFile(path), StepBytesOf(saved, 1, 300));
    EXPECT_EQ(Entries(folder_), std::vector<fs::path>{path.filename()});

    StepTable loaded;
    const LoadResult load = LoadPatternFile(loaded, Utf8(path));
    EXPECT_EQ(load.status, LoadStatus::Loaded);
    EXPECT_EQ(StepBytesOf(loaded, 1, 300), StepBytesOf(saved, 1, 300));

    // Bytes that are not UTF-8 name no file: refused, with the system's reason.
    const std::string broken = Utf8(folder_) + "\\bad\xFF.r";
    const SaveResult refused = SavePatternFile(saved, broken);
    EXPECT_FALSE(refused.saved);
    EXPECT_FALSE(refused.reason.empty());
    EXPECT_EQ(LoadPatternFile(loaded, broken).status, LoadStatus::NotOpened);
    EXPECT_EQ(Entries(folder_).size(), 1u);
}

TEST_F(PatternFileWindowsTest, LoadRefusesFilesItCannotTakeAndChangesNothing)
{
    WriteFile(folder_ / "empty.r", {});
    const fs::path huge = folder_ / "huge.r";
    {
        // Sparse where the file system allows: only its length matters.
        const HANDLE file = CreateFileW(huge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD returned = 0;
        DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        LARGE_INTEGER length{};
        length.QuadPart = StepTable::kMaxSteps + 1;
        EXPECT_TRUE(SetFilePointerEx(file, length, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        CloseHandle(file);
    }
    // A pipe with a server waiting: opening it works, reading it could wait for ever.
    const std::wstring pipeName = L"\\\\.\\pipe\\ravelon-test-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);

    struct Case { std::string name; LoadStatus status; };
    const Case cases[] = {
        {Utf8(folder_ / "empty.r"), LoadStatus::Empty},
        {Utf8(huge), LoadStatus::TooLarge},
        {Utf8(folder_ / "missing.r"), LoadStatus::NotOpened},
        {Utf8(folder_), LoadStatus::NotOpened},
        {"NUL", LoadStatus::NotPlainFile},
        {Utf8(folder_ / "NUL.r"), LoadStatus::NotPlainFile},
        {Utf8(fs::path(pipeName)), LoadStatus::NotPlainFile},
    };
    for (const auto& [name, status] : cases) {
        StepTable table;
        table.ByteToStep(0x81, 24);
        const LoadResult load = LoadPatternFile(table, name);
        EXPECT_EQ(load.status, status) << name;
        if (status == LoadStatus::NotOpened) {
            EXPECT_FALSE(load.reason.empty()) << name;
        }
        EXPECT_EQ(table.RowCount(), 25) << name;
        EXPECT_EQ(table.StepToByte(24), 0x81) << name;
        EXPECT_LT(table.StorageBytes(), 1u << 20) << name;
    }
    CloseHandle(pipe);
}

TEST_F(PatternFileWindowsTest, ReadFailingPartWayKeepsTheStepsReadAsTheSequence)
{
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16));
    const Bytes sent = StepBytesOf(CountingSteps(3000), 1, 3000);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(writeEnd, sent.data(), static_cast<DWORD>(sent.size()), &written, nullptr));
    ASSERT_EQ(written, 3000u);
    // With the writer gone, the read after the data fails (ERROR_BROKEN_PIPE).
    CloseHandle(writeEnd);

    StepTable table(10'000);
    table.ByteToStep(0x42, 3001);
    table.ByteToStep(0x24, 9000);
    const LoadResult load = ReadPatternSteps(table, readEnd);
    CloseHandle(readEnd);

    EXPECT_EQ(load.status, LoadStatus::ReadFailed);
    EXPECT_FALSE(load.reason.empty());
    EXPECT_EQ(load.steps, 3000);
    EXPECT_EQ(table.RowCount(), 3001);
    EXPECT_EQ(StepBytesOf(table, 1, 3000), sent);
    EXPECT_EQ(table.Cells(0, 3000), "3000");
    EXPECT_EQ(table.StepToByte(3001), 0x42);
    EXPECT_EQ(table.StepToByte(9000), 0x24);
}

TEST_F(PatternFileWindowsTest, SaveReplacesAnOldFileAndLeavesNoTemporaryFile)
{
    const fs::path path = folder_ / "song.r";
    WriteFile(path, Bytes(100, 0xEE));
    const StepTable table = CountingSteps(10);
    const SaveResult save = SavePatternFile(table, Utf8(path));
    ASSERT_TRUE(save.saved) << save.reason;
    EXPECT_EQ(ReadFile(path), StepBytesOf(table, 1, 10));
    EXPECT_EQ(Entries(folder_), std::vector<fs::path>{"song.r"});
}

TEST_F(PatternFileWindowsTest, FailedSaveLeavesTheOldFileAndNamesTheReason)
{
    const fs::path path = folder_ / "song.r";
    const Bytes old = {0xDE, 0xAD, 0xBE, 0xEF};
    WriteFile(path, old);
    ASSERT_TRUE(CreateDirectoryW((folder_ / "folder.r").c_str(), nullptr));

    struct Case { fs::path target; const char* what; };
    const Case cases[] = {
        {path / "inside.r", "a file where a folder should be"},
        {folder_ / "folder.r", "a folder where the file should be"},
    };
    for (const auto& [target, what] : cases) {
        const SaveResult save = SavePatternFile(CountingSteps(5), Utf8(target));
        EXPECT_FALSE(save.saved) << what;
        EXPECT_EQ(save.fileName, Utf8(target)) << what;
        EXPECT_FALSE(save.reason.empty()) << what;
    }
    {
        // Another program has the file open and shares nothing: it cannot be replaced meanwhile.
        const HeldOpen held(path);
        ASSERT_TRUE(held.IsOpen());
        const SaveResult save = SavePatternFile(CountingSteps(5), Utf8(path));
        EXPECT_FALSE(save.saved);
        EXPECT_FALSE(save.reason.empty());
    }
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_NE(GetFileAttributesW((folder_ / "folder.r").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(Entries(folder_).size(), 2u) << "no temporary file is left";
}

TEST_F(PatternFileWindowsTest, ReplacementWaitsForAReaderThatSharesTheFileToLetGo)
{
    // As another window reading the settings as it starts, or a scanner: it shares
    // everything, yet Windows renames over no open file. The replacement waits for it
    // instead of failing (a file with no in-place fallback, as the settings file, would
    // otherwise not be saved at all).
    const fs::path path = folder_ / "settings";
    WriteFile(path, Bytes(8, 0xEE));
    const HANDLE reader = CreateFileW(Native(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    std::thread letGo([reader] {
        Sleep(200);
        CloseHandle(reader);
    });
    Folder folder;
    FileFacts old;
    const Bytes fresh{1, 2, 3};
    int committed = -1;
    if (OpenFolder(Utf8(folder_), folder) == 0 && LookUp(folder, "settings", old) == 0) {
        FileReplacement replacement(folder, "settings", old);
        if (replacement.Error() == 0 && replacement.Write(fresh) == 0)
            committed = replacement.Commit();
    }
    letGo.join();
    EXPECT_EQ(committed, 0) << ErrorText(committed);
    EXPECT_EQ(ReadFile(path), fresh);
    EXPECT_EQ(Entries(folder_), std::vector<fs::path>{"settings"});
}

TEST_F(PatternFileWindowsTest, NamesPastTheOldLengthLimitSaveAndLoad)
{
    // Folders whose full path passes 260 characters, and a file name near the 255 a name may have.
    const fs::path deep = folder_ / std::string(120, 'a') / std::string(120, 'b');
    ASSERT_TRUE(CreateDirectoryW(Native(deep.parent_path()).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(Native(deep).c_str(), nullptr));
    for (const fs::path& path : {deep / "song.r", deep / (std::string(240, 'n') + ".r")}) {
        ASSERT_GE(path.wstring().size(), kLegacyPathLimit);
        const StepTable saved = CountingSteps(50);
        const SaveResult save = SavePatternFile(saved, Utf8(path));
        ASSERT_TRUE(save.saved) << save.reason;
        EXPECT_EQ(ReadFile(path), StepBytesOf(saved, 1, 50));
        // Saved again over itself: the replacement's temporary name is longer still.
        ASSERT_TRUE(SavePatternFile(CountingSteps(7), Utf8(path)).saved);
        StepTable loaded;
        EXPECT_EQ(LoadPatternFile(loaded, Utf8(path)).status, LoadStatus::Loaded);
        EXPECT_EQ(StepBytesOf(loaded, 1, 7), StepBytesOf(CountingSteps(7), 1, 7));
        EXPECT_EQ(loaded.RowCount(), 8);
    }
    EXPECT_EQ(Entries(deep).size(), 2u) << "no temporary file is left";
}

TEST_F(PatternFileWindowsTest, ReadOnlyFileIsRefusedAndNamesTheReason)
{
    const fs::path path = folder_ / "kept.r";
    WriteFile(path, {0xEE});
    ASSERT_TRUE(SetFileAttributesW(Native(path).c_str(), FILE_ATTRIBUTE_READONLY));
    const SaveResult save = SavePatternFile(CountingSteps(3), Utf8(path));
    EXPECT_FALSE(save.saved);
    EXPECT_EQ(save.reason, ErrorText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFile(path), Bytes{0xEE});
    EXPECT_EQ(Entries(folder_), std::vector<fs::path>{"kept.r"});
    // So that the folder can go.
    SetFileAttributesW(Native(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(PatternFileWindowsTest, SaveRemovesLeftoversOfEndedProcessesAndNothingElse)
{
    const ProcessStamp self = CurrentProcessStamp();
    // This process's id with another start time: a process that has ended.
    ProcessStamp ended = self;
    ended.start = self.start - 1;
    ProcessStamp elsewhere = self;
    elsewhere.host = "elsewhere";
    // A machine of the same name sharing the folder, whose process is not seen from here.
    ProcessStamp twin = ended;
    twin.machine = "feedface";
    ASSERT_FALSE(self.machine.empty()) << "Windows gives every installation a MachineGuid";
    const std::string stale = TemporaryFileName(ended, 0);
    std::vector<std::string> kept = {TemporaryFileName(self, 5), TemporaryFileName(elsewhere, 0), TemporaryFileName(twin, 0), ".song.r.tmp"};
    for (const std::string& name : kept)
        WriteFile(folder_ / name, {0x01});
    WriteFile(folder_ / stale, {0x01});

    ASSERT_TRUE(SavePatternFile(CountingSteps(3), Utf8(folder_ / "song.r")).saved);
    kept.push_back("song.r");
    std::vector<std::string> names;
    for (const fs::path& name : Entries(folder_))
        names.push_back(Utf8(name));
    std::sort(names.begin(), names.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names, kept);
}
