// Pattern files on POSIX calls: the system's errors, limits, permissions and links, and
// saves killed part way.
#include "patterns/PatternFile.h"

#include "core/Examples.h"
#include "patterns/SystemFiles.h"
#include "patterns/TemporaryFileName.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The address and thread sanitizers map their own shadow memory and keep their own
// allocator, so a limit on the address space says nothing about the program under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif

// Bytes of address space the process has mapped now.
rlim_t AddressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0)
            return static_cast<rlim_t>(std::stoull(line.substr(7))) << 10;
    }
    return 0;
}

class PatternFilePosixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ravelon-patterns-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    void WriteFile(const std::string& path, const Bytes& bytes) const
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    static Bytes ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::filesystem::path folder_;
};

Bytes StepBytesOf(const StepTable& table, int firstRow, int lastRow)
{
    Bytes bytes;
    for (int r = firstRow; r <= lastRow; ++r)
        bytes.push_back(table.StepToByte(r));
    return bytes;
}

// Steps 1..n counting 1, 2, 3, ... (mod 256), so a shifted or truncated file shows.
StepTable CountingSteps(int steps)
{
    StepTable table(steps + 1);
    for (int r = 1; r <= steps; ++r)
        table.ByteToStep(r, r);
    return table;
}

// Limits the size of any file this process writes, as a full disk would, for one scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

} // namespace

TEST_F(PatternFilePosixTest, EveryByteValueSurvivesSaveAndLoad)
{
    StepTable saved(257);
    for (int v = 0; v < 256; ++v)
        saved.ByteToStep(v, v + 1);
    const std::string path = PathOf("all.r");
    const SaveResult save = SavePatternFile(saved, path);
    ASSERT_TRUE(save.saved) << save.reason;
    EXPECT_EQ(save.fileName, path);
    const Bytes file = ReadFile(path);
    ASSERT_EQ(file.size(), 256u);
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(file[static_cast<std::size_t>(v)], v);

    StepTable loaded;
    const LoadResult load = LoadPatternFile(loaded, path);
    EXPECT_EQ(load.status, LoadStatus::Loaded);
    EXPECT_EQ(load.steps, 256);
    EXPECT_EQ(loaded.RowCount(), 257);
    EXPECT_EQ(StepBytesOf(loaded, 1, 256), StepBytesOf(saved, 1, 256));

    // Saved again under another name, the bytes are the same.
    ASSERT_TRUE(SavePatternFile(loaded, PathOf("again.r")).saved);
    EXPECT_EQ(ReadFile(PathOf("again.r")), file);
}

TEST_F(PatternFilePosixTest, SavesOneByteForEachStep)
{
    const StepTable startUp;
    ASSERT_TRUE(SavePatternFile(startUp, PathOf("start.r")).saved);
    EXPECT_EQ(ReadFile(PathOf("start.r")), Bytes(24, 0));

    StepTable dot;
    ApplyExample(dot, Example::Dot);
    ASSERT_TRUE(SavePatternFile(dot, PathOf("dot.r")).saved);
    EXPECT_EQ(ReadFile(PathOf("dot.r")), (Bytes{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}));

    // Texts other than a mark count by whether anything but blanks is left.
    StepTable texts(3);
    texts.SetCells(1, 1, " y");
    texts.SetCells(2, 1, " \t");
    texts.ByteToStep(0x80, 2);
    ASSERT_TRUE(SavePatternFile(texts, PathOf("texts.r")).saved);
    EXPECT_EQ(ReadFile(PathOf("texts.r")), (Bytes{0x01, 0x80}));
}

TEST_F(PatternFilePosixTest, LoadingReplacesTheStepsAndLeavesRowsBeyondThem)
{
    StepTable table;
    table.ByteToStep(0x55, 2);
    table.SetCells(3, 1, "note");
    table.ByteToStep(0x42, 4);
    table.SetCells(0, 2, "old");
    WriteFile(PathOf("three.r"), {0xFF, 0x00, 0x81});

    const LoadResult load = LoadPatternFile(table, PathOf("three.r"));
    EXPECT_EQ(load.status, LoadStatus::Loaded);
    EXPECT_EQ(load.steps, 3);
    EXPECT_EQ(table.RowCount(), 4);
    EXPECT_EQ(StepBytesOf(table, 1, 3), (Bytes{0xFF, 0x00, 0x81}));
    EXPECT_EQ(table.Cells(3, 1), "X");
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(table.Cells(0, r), std::to_string(r));
    // Row 4 lies beyond the loaded steps and shows its old marks when a step is added.
    EXPECT_EQ(table.StepToByte(4), 0x42);
}

TEST_F(PatternFilePosixTest, LoadRefusesFilesItCannotTakeAndChangesNothing)
{
    WriteFile(PathOf("empty.r"), {});
    const std::string huge = PathOf("huge.r");
    {
        // Sparse: it costs no disk, only its length matters.
        const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(StepTable::kMaxSteps) + 1), 0) << std::strerror(errno);
        ::close(fd);
    }
    ASSERT_EQ(::mkfifo(PathOf("pipe.r").c_str(), 0644), 0);

    struct Case { std::string path; LoadStatus status; std::string reason; };
    const Case cases[] = {
        {PathOf("empty.r"), LoadStatus::Empty, ""},
        {huge, LoadStatus::TooLarge, ""},
        {PathOf("missing.r"), LoadStatus::NotOpened, std::strerror(ENOENT)},
        {folder_.string(), LoadStatus::NotOpened, std::strerror(EISDIR)},
        {PathOf("pipe.r"), LoadStatus::NotPlainFile, ErrorText(NotPlainFileError())},
        {"/dev/zero", LoadStatus::NotPlainFile, ErrorText(NotPlainFileError())},
    };
    for (const auto& [path, status, reason] : cases) {
        StepTable table;
        table.ByteToStep(0x81, 24);
        const LoadResult load = LoadPatternFile(table, path);
        EXPECT_EQ(load.status, status) << path;
        EXPECT_EQ(load.reason, reason) << path;
        EXPECT_EQ(table.RowCount(), 25) << path;
        EXPECT_EQ(table.StepToByte(24), 0x81) << path;
        EXPECT_LT(table.StorageBytes(), 1u << 20) << path;
    }
}

TEST_F(PatternFilePosixTest, FileLongerThanMemoryCanHoldIsRefusedAndChangesNothing)
{
    if (kUnderSanitizer)
        GTEST_SKIP() << "the sanitizer needs more address space than the limit this test sets";
    const std::string big = PathOf("big.r");
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(StepTable::kMaxSteps)), 0) << std::strerror(errno);
    ::close(fd);

    StepTable table;
    table.ByteToStep(0x81, 24);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
    // Room for what the process holds now, but far from the two gigabytes the file asks for.
    rlimit tight = old;
    tight.rlim_cur = AddressSpaceInUse() + (256ull << 20);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    const LoadResult load = LoadPatternFile(table, big);
    ::setrlimit(RLIMIT_AS, &old);

    EXPECT_EQ(load.status, LoadStatus::NoMemory);
    EXPECT_EQ(table.RowCount(), 25);
    EXPECT_EQ(table.StepToByte(24), 0x81);
}

TEST_F(PatternFilePosixTest, SaveReachesEveryNameAPlainWriteReaches)
{
    // The longest name a folder takes, alone and at the end of a path near the system's limit.
    const std::string longest = std::string(NAME_MAX - 2, 'n') + ".r";
    std::string deep = folder_.string();
    while (deep.size() + 200 + 1 + longest.size() < PATH_MAX - 1) {
        deep += "/" + std::string(200, 'd');
        ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0) << std::strerror(errno);
    }
    StepTable table(3);
    table.ByteToStep(0x5A, 2);
    for (const std::string& name : {PathOf(longest), deep + "/" + longest}) {
        const SaveResult save = SavePatternFile(table, name);
        EXPECT_TRUE(save.saved) << save.reason << " (" << name.size() << " bytes)";
        EXPECT_EQ(ReadFile(name), (Bytes{0x00, 0x5A}));
        // Saved over the file it just wrote, too.
        EXPECT_TRUE(SavePatternFile(table, name).saved);
        StepTable loaded;
        EXPECT_EQ(LoadPatternFile(loaded, name).status, LoadStatus::Loaded);
    }
}

TEST_F(PatternFilePosixTest, ReadFailingPartWayKeepsTheStepsReadAsTheSequence)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    const Bytes sent = StepBytesOf(CountingSteps(3000), 1, 3000);
    ASSERT_EQ(::write(ends[1], sent.data(), sent.size()), 3000);
    // With no more data and no waiting, the next read fails.
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);

    StepTable table(10'000);
    table.ByteToStep(0x42, 3001);
    table.ByteToStep(0x24, 9000);
    const LoadResult load = ReadPatternSteps(table, ends[0]);
    ::close(ends[0]);
    ::close(ends[1]);

    EXPECT_EQ(load.status, LoadStatus::ReadFailed);
    EXPECT_EQ(load.reason, std::strerror(EAGAIN));
    EXPECT_EQ(load.steps, 3000);
    EXPECT_EQ(table.RowCount(), 3001);
    EXPECT_EQ(StepBytesOf(table, 1, 3000), sent);
    EXPECT_EQ(table.Cells(0, 3000), "3000");
    EXPECT_EQ(table.StepToByte(3001), 0x42);
    EXPECT_EQ(table.StepToByte(9000), 0x24);
}

TEST_F(PatternFilePosixTest, SaveReplacesAnOldFileKeepingItsPermissions)
{
    const std::string path = PathOf("song.r");
    WriteFile(path, Bytes(100, 0xEE));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const StepTable table = CountingSteps(10);

    ASSERT_TRUE(SavePatternFile(table, path).saved);
    EXPECT_EQ(ReadFile(path), StepBytesOf(table, 1, 10));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"song.r"});
}

TEST_F(PatternFilePosixTest, SaveThroughALinkWritesItsTargetAndCreatesAMissingOne)
{
    std::filesystem::create_directory(folder_ / "songs");
    WriteFile(PathOf("songs/real.r"), {0xEE});
    struct Case { const char* link; const char* pointsTo; const char* target; };
    const Case cases[] = {
        {"link.r", "songs/real.r", "songs/real.r"},
        {"dangling.r", "songs/new.r", "songs/new.r"},
        // A chain of links, each relative to its own folder.
        {"chain.r", "songs/hop.r", "songs/last.r"},
    };
    std::filesystem::create_symlink("last.r", folder_ / "songs/hop.r");
    for (const auto& [link, pointsTo, target] : cases) {
        std::filesystem::create_symlink(pointsTo, folder_ / link);
        const SaveResult save = SavePatternFile(CountingSteps(3), PathOf(link));
        EXPECT_TRUE(save.saved) << link << ": " << save.reason;
        EXPECT_TRUE(std::filesystem::is_symlink(folder_ / link)) << link;
        EXPECT_EQ(ReadFile(PathOf(target)), (Bytes{1, 2, 3})) << link;
    }
}

TEST_F(PatternFilePosixTest, SaveKeepsTheOwnerAndGroupOfTheFileItReplaces)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file another owner";
    const std::string path = PathOf("theirs.r");
    WriteFile(path, {0xEE});
    if (::chown(path.c_str(), unprivileged::kNobody, unprivileged::kNoGroup) != 0)
        GTEST_SKIP() << "this system has no user \"nobody\" to own the file";
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    ASSERT_TRUE(SavePatternFile(CountingSteps(3), path).saved);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, unprivileged::kNobody);
    EXPECT_EQ(info.st_gid, unprivileged::kNoGroup);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(path), (Bytes{1, 2, 3}));
}

TEST_F(PatternFilePosixTest, ReadOnlyFileIsRefusedAsAPlainWriteWouldRefuseIt)
{
    const std::string path = PathOf("kept.r");
    WriteFile(path, {0xEE});
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    if (!unprivileged::GiveToUser(path.c_str()))
        GTEST_SKIP() << "no unprivileged user to give the file to";
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

    RUN_UNPRIVILEGED([&] {
        const SaveResult save = SavePatternFile(CountingSteps(3), path);
        EXPECT_FALSE(save.saved);
        EXPECT_EQ(save.reason, std::strerror(EACCES));
        EXPECT_FALSE(save.oldFileDamaged);
        EXPECT_EQ(ReadFile(path), Bytes{0xEE});
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"kept.r"});
    });
    // Root writes it, as it would with a plain write.
    if (::geteuid() == 0) {
        EXPECT_TRUE(SavePatternFile(CountingSteps(3), path).saved);
        EXPECT_EQ(ReadFile(path), (Bytes{1, 2, 3}));
    }
}

TEST_F(PatternFilePosixTest, WritableFileInAFolderThatTakesNoNewFilesIsWrittenInPlace)
{
    // The folder and its files belong to the unprivileged user, who may write the files but not the folder.
    const std::string path = PathOf("song.r");
    const std::string linked = PathOf("linked.r");
    const std::string small = PathOf("small.r");
    WriteFile(path, Bytes(5000, 0xEE));
    WriteFile(linked, {0xEE});
    ASSERT_EQ(::link(linked.c_str(), PathOf("other-name.r").c_str()), 0);
    WriteFile(small, Bytes(10, 0xEE));
    for (const std::string& name : FolderEntries())
        if (!unprivileged::GiveToUser(PathOf(name).c_str()))
            GTEST_SKIP() << "no unprivileged user to give the files to";
    ASSERT_TRUE(unprivileged::GiveToUser(folder_.c_str()));
    ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    RUN_UNPRIVILEGED([&] {
        // A shorter sequence over a longer file: the old tail goes.
        const StepTable steps = CountingSteps(300);
        const SaveResult save = SavePatternFile(steps, path);
        EXPECT_TRUE(save.saved) << save.reason;
        EXPECT_EQ(ReadFile(path), StepBytesOf(steps, 1, 300));
        struct stat after {};
        EXPECT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);

        // A file with another name keeps the atomic replace, which this folder refuses.
        const SaveResult refused = SavePatternFile(steps, linked);
        EXPECT_FALSE(refused.saved);
        EXPECT_EQ(refused.reason, std::strerror(EACCES));
        EXPECT_FALSE(refused.oldFileDamaged);
        EXPECT_EQ(ReadFile(linked), Bytes{0xEE});
        EXPECT_EQ(ReadFile(PathOf("other-name.r")), Bytes{0xEE});

        // The disk fills up part way: the save says the file may now be incomplete.
        SaveResult full;
        {
            const FileSizeLimit limit(3u << 20);
            full = SavePatternFile(CountingSteps(5'000'000), small);
        }
        EXPECT_FALSE(full.saved);
        EXPECT_EQ(full.reason, std::strerror(EFBIG));
        EXPECT_TRUE(full.oldFileDamaged);
    });
    ::chmod(folder_.c_str(), 0700);
}

TEST_F(PatternFilePosixTest, UnreadableFileSaysWhyItDidNotLoad)
{
    const std::string path = PathOf("secret.r");
    WriteFile(path, {0x01, 0x02});
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
    RUN_UNPRIVILEGED([&] {
        StepTable table;
        table.ByteToStep(0x81, 24);
        const LoadResult load = LoadPatternFile(table, path);
        EXPECT_EQ(load.status, LoadStatus::NotOpened);
        EXPECT_EQ(load.reason, std::strerror(EACCES));
        EXPECT_EQ(table.RowCount(), 25);
        EXPECT_EQ(table.StepToByte(24), 0x81);
    });
}

TEST_F(PatternFilePosixTest, ASaveKilledPartWayLeavesAFileTheNextSaveProvesStaleAndRemoves)
{
    const std::string path = PathOf("song.r");
    const Bytes old = {0xDE, 0xAD};
    WriteFile(path, old);
    const StepTable big = CountingSteps(1'000'000);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed once the first chunk is written, before anything is renamed.
        FileProgress progress;
        progress.chunkBytes = 64 << 10;
        progress.advanced = [](std::int64_t, std::int64_t) {
            ::raise(SIGKILL);
            return true;
        };
        SavePatternFile(big, path, progress);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    std::vector<std::string> leftOvers;
    for (const std::string& name : FolderEntries()) {
        if (WriterOfTemporaryFile(name))
            leftOvers.push_back(name);
    }
    ASSERT_EQ(leftOvers.size(), 1u);
    EXPECT_EQ(WriterOfTemporaryFile(leftOvers[0])->pid, static_cast<std::uint64_t>(child));
    EXPECT_EQ(ReadFile(path), old);

    // Files that look alike but are not provably stale stay: this very process's, another
    // machine's, and files of the user's own.
    ProcessStamp self = CurrentProcessStamp();
    const std::string ownLive = TemporaryFileName(self, 7);
    self.host = "elsewhere";
    const std::string otherHost = TemporaryFileName(self, 7);
    const std::vector<std::string> kept = {ownLive, otherHost, ".song.r.tmp", ".ravelon-notes.tmp", "song.r"};
    for (const std::string& name : kept) {
        if (name != "song.r")
            WriteFile(PathOf(name), {0x01});
    }

    ASSERT_TRUE(SavePatternFile(CountingSteps(3), PathOf("other.r")).saved);
    std::vector<std::string> expected = kept;
    expected.push_back("other.r");
    std::vector<std::string> entries = FolderEntries();
    std::sort(entries.begin(), entries.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(ReadFile(path), old);
}

TEST_F(PatternFilePosixTest, ProgressCountsTheStepsAndACancelledLoadChangesNothing)
{
    const StepTable saved = CountingSteps(100);
    std::vector<std::int64_t> reports;
    FileProgress progress;
    progress.chunkBytes = 30;
    progress.advanced = [&reports](std::int64_t done, std::int64_t total) {
        EXPECT_EQ(total, 100);
        reports.push_back(done);
        return true;
    };
    ASSERT_TRUE(SavePatternFile(saved, PathOf("song.r"), progress).saved);
    EXPECT_EQ(reports, (std::vector<std::int64_t>{30, 60, 90, 100}));
    EXPECT_EQ(ReadFile(PathOf("song.r")), StepBytesOf(saved, 1, 100));

    reports.clear();
    StepTable loaded;
    ASSERT_EQ(LoadPatternFile(loaded, PathOf("song.r"), progress).status, LoadStatus::Loaded);
    EXPECT_EQ(reports, (std::vector<std::int64_t>{30, 60, 90, 100}));
    EXPECT_EQ(StepBytesOf(loaded, 1, 100), StepBytesOf(saved, 1, 100));

    // Cancelled part way: the steps, the count, the rows beyond it and any texts are as they were.
    StepTable table(41);
    table.ByteToStep(0x55, 2);
    table.SetCells(3, 1, "note");
    table.SetCells(0, 5, "five");
    table.ByteToStep(0x42, 150);
    const StepTable before = table;
    int chunks = 0;
    progress.advanced = [&chunks](std::int64_t, std::int64_t) { return ++chunks < 2; };
    const LoadResult cancelled = LoadPatternFile(table, PathOf("song.r"), progress);
    EXPECT_EQ(cancelled.status, LoadStatus::Cancelled);
    EXPECT_EQ(table.RowCount(), before.RowCount());
    for (int row = 0; row <= 151; ++row) {
        for (int column = 0; column < table.ColCount(); ++column)
            ASSERT_EQ(table.Cells(column, row), before.Cells(column, row)) << column << ", " << row;
    }
}

TEST_F(PatternFilePosixTest, FailedSaveLeavesTheOldFileAndNamesTheReason)
{
    const std::string path = PathOf("song.r");
    const Bytes old = {0xDE, 0xAD, 0xBE, 0xEF};
    WriteFile(path, old);

    // A folder that is a plain file: nothing can be created in it, not even by root.
    const SaveResult noFolder = SavePatternFile(CountingSteps(5), path + "/inside.r");
    EXPECT_FALSE(noFolder.saved);
    EXPECT_EQ(noFolder.fileName, path + "/inside.r");
    EXPECT_EQ(noFolder.reason, std::strerror(ENOTDIR));

    // The disk fills up half way through a sequence larger than the write chunks.
    SaveResult full;
    {
        const FileSizeLimit limit(3u << 20);
        full = SavePatternFile(CountingSteps(5'000'000), path);
    }
    EXPECT_FALSE(full.saved);
    EXPECT_EQ(full.fileName, path);
    EXPECT_EQ(full.reason, std::strerror(EFBIG));

    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"song.r"});
}
