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
#include <sys/sysmacros.h>
#include <sys/un.h>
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
    // The kernel gives the size as text, such as "VmSize:   20480 kB". Dropping the 7 characters
    // of the label leaves the number; stoull skips the blanks before it and stops at the unit, and
    // the shift by 10 turns 20480 kB into 20971520 bytes.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0)
            return static_cast<rlim_t>(std::stoull(line.substr(7))) << 10;
    }
    // Reached when no line carries the size. A limit built on this zero would leave the whole
    // process only the margin its caller adds.
    return 0;
}

// Gives each test a new folder of its own, so a test can compare the complete list of entries and
// find any temporary file a save left behind.
class PatternFilePosixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place with a unique ending, so it needs a
        // string that may be changed, and the name is valid only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "ravelon-patterns-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        folder_ = pattern;
    }
    // remove_all deletes links without following them, so links made by a test cannot take
    // anything outside the folder along.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    void WriteFile(const std::string& path, const Bytes& bytes) const
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    // A file that is missing or cannot be opened reads as no bytes and raises no failure of its
    // own; comparing with the expected content is what exposes it.
    static Bytes ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The directory iterator gives entries in no particular order and leaves out "." and "..".
    // Tests that expect more than one entry sort both lists before comparing.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::filesystem::path folder_;
};

// Both ends are included, and row numbers are step numbers: rows 1 to 3 give three bytes, the same
// ones a save puts at file offsets 0 to 2.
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
    // Row 0 holds no step, so a table has one row more than steps: CountingSteps(3) has 4 rows and
    // saves as the bytes 1, 2, 3.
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
        // By default SIGXFSZ ends the process on a write past the limit. Ignored, it lets the
        // write fail with EFBIG, the error the tests look for. It is ignored before the limit is
        // set, so no write can meet the limit with the default action still in force.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        // Only the soft limit drops. The hard limit stays as it was, so the destructor can raise
        // the soft one again without privileges.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undone in the reverse order: the limit goes first, so the signal is still ignored for as
    // long as a write could meet the limit.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // A copy would put the old limit and handler back when it is destroyed, while the first
    // object's scope still relies on them.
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
    // Value v goes to row v + 1, which a save writes at offset v. The file must therefore read 0,
    // 1, 2 up to 255, and a value lost or moved shows at its own offset.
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

    // A new table starts with 24 steps, so this load also has to make the table grow, from 25 rows
    // to 257.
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
    // An untouched table still saves its 24 steps, each as a zero byte: empty steps at the end are
    // not cut off.
    EXPECT_EQ(ReadFile(PathOf("start.r")), Bytes(24, 0));

    StepTable dot;
    ApplyExample(dot, Example::Dot);
    ASSERT_TRUE(SavePatternFile(dot, PathOf("dot.r")).saved);
    // Eight steps with one mark each, moving up one bit per step, so swapped columns or a reversed
    // bit order would change the bytes.
    EXPECT_EQ(ReadFile(PathOf("dot.r")), (Bytes{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}));

    // Texts other than a mark count by whether anything but blanks is left.
    StepTable texts(3);
    // SetCells takes the column first, then the row, so both texts are in row 1. The first has a
    // letter in column 1 and gives the lowest bit; the second is only blanks and adds nothing,
    // which makes the row 0x01.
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
    // Text in a mark column of row 1, which the file's 0xFF covers. After the load the cell must
    // hold the plain mark "X", not the old text.
    table.SetCells(3, 1, "note");
    table.ByteToStep(0x42, 4);
    // Column 0 carries the step numbers. A load writes them afresh for the steps it brings, so
    // this text has to give way to "2".
    table.SetCells(0, 2, "old");
    WriteFile(PathOf("three.r"), {0xFF, 0x00, 0x81});

    const LoadResult load = LoadPatternFile(table, PathOf("three.r"));
    EXPECT_EQ(load.status, LoadStatus::Loaded);
    EXPECT_EQ(load.steps, 3);
    // Three steps and row 0. The table shrinks from 25 rows to 4, so rows 4 and up are outside the
    // count, yet their cells stay stored.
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
        // One byte past the largest sequence a table takes, so the length alone decides. A file of
        // exactly kMaxSteps bytes is not refused for its length, as the next test shows.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(StepTable::kMaxSteps) + 1), 0) << std::strerror(errno);
        ::close(fd);
    }
    // Nothing ever opens the other end of this pipe. A plain blocking open for reading would wait
    // for a writer for good, so the case also shows that a load does not hang on one.
    ASSERT_EQ(::mkfifo(PathOf("pipe.r").c_str(), 0644), 0);

    // The reason is the system's error text where there is an error. Empty and TooLarge are
    // judgements about the length of a file that opened well, so theirs stays empty.
    struct Case { std::string path; LoadStatus status; std::string reason; };
    const Case cases[] = {
        {PathOf("empty.r"), LoadStatus::Empty, ""},
        {huge, LoadStatus::TooLarge, ""},
        {PathOf("missing.r"), LoadStatus::NotOpened, std::strerror(ENOENT)},
        {folder_.string(), LoadStatus::NotOpened, std::strerror(EISDIR)},
        {PathOf("pipe.r"), LoadStatus::NotPlainFile, ErrorText(NotPlainFileError())},
        {"/dev/zero", LoadStatus::NotPlainFile, ErrorText(NotPlainFileError())},
        // Length 0 with content: made by the system as it is read.
        {"/proc/cpuinfo", LoadStatus::NotPlainFile, ErrorText(NotPlainFileError())},
        {"/proc/self/status", LoadStatus::NotPlainFile, ErrorText(NotPlainFileError())},
    };
    for (const auto& [path, status, reason] : cases) {
        // A fresh table for each case with its only mark in the last of its 24 rows, where a
        // change of the row count or a partial overwrite would show.
        StepTable table;
        table.ByteToStep(0x81, 24);
        const LoadResult load = LoadPatternFile(table, path);
        EXPECT_EQ(load.status, status) << path;
        EXPECT_EQ(load.reason, reason) << path;
        EXPECT_EQ(table.RowCount(), 25) << path;
        EXPECT_EQ(table.StepToByte(24), 0x81) << path;
        // Under 1 MiB of storage after the refusal shows that the table was not grown to fit the
        // file before the file was turned down.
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
    // Exactly the largest length allowed, so the size check lets the file pass and memory is what
    // stops the load. The file is sparse and takes up almost no disk.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(StepTable::kMaxSteps)), 0) << std::strerror(errno);
    ::close(fd);

    StepTable table;
    table.ByteToStep(0x81, 24);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
    // Room for what the process holds now, but far from the two gigabytes the file asks for.
    rlimit tight = old;
    // The limit counts what is mapped already, so it has to start from the present use; a fixed
    // figure could lie below it and make unrelated allocations fail. Only the soft limit is
    // lowered, so the old value can be put back.
    tight.rlim_cur = AddressSpaceInUse() + (256ull << 20);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    // The old limit returns straight after the load, before any expectation runs, because the test
    // framework needs memory of its own to report a failure.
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
    // Each round adds 201 bytes. The sum tested leaves out the slash before the file name, so the
    // finished path is at most PATH_MAX - 1 bytes, which is the longest that still has room for
    // its closing zero.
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
    // A socket stands in for a file whose reading breaks off: it hands over what was sent, then
    // gives an error instead of an end of file, because the other end stays open.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    const Bytes sent = StepBytesOf(CountingSteps(3000), 1, 3000);
    // Nothing reads yet, so the whole sequence has to fit the socket's buffer. The check on 3000
    // makes sure that it did.
    ASSERT_EQ(::write(ends[1], sent.data(), sent.size()), 3000);
    // With no more data and no waiting, the next read fails.
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);

    // More rows than the 3000 steps sent, with marks just past them and far past them, to show
    // that the read shortens the count without clearing what lies beyond.
    StepTable table(10'000);
    table.ByteToStep(0x42, 3001);
    table.ByteToStep(0x24, 9000);
    const LoadResult load = ReadPatternSteps(table, ends[0]);
    ::close(ends[0]);
    ::close(ends[1]);

    EXPECT_EQ(load.status, LoadStatus::ReadFailed);
    EXPECT_EQ(load.reason, std::strerror(EAGAIN));
    // ReadPatternSteps fills the table directly and keeps what arrived before the error.
    // LoadPatternFile reports no steps in the same situation and leaves the table alone, as a
    // later test checks.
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
    // Longer than the 10 steps saved over it, so any old bytes left at the end would show up in
    // the comparison.
    WriteFile(path, Bytes(100, 0xEE));
    // The mode is set with chmod, which the umask does not touch, so the value checked after the
    // save is exactly this one wherever the test runs.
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
    // The link is made in the test's folder. pointsTo is the text stored in it, read from the
    // folder the link is in, and target is where the bytes must arrive.
    struct Case { const char* link; const char* pointsTo; const char* target; };
    const Case cases[] = {
        {"link.r", "songs/real.r", "songs/real.r"},
        {"dangling.r", "songs/new.r", "songs/new.r"},
        // A chain of links, each relative to its own folder.
        {"chain.r", "songs/hop.r", "songs/last.r"},
    };
    // The second link of the chain is in songs/, so its "last.r" means songs/last.r. Resolving it
    // from the first link's folder would create the file one level too high.
    std::filesystem::create_symlink("last.r", folder_ / "songs/hop.r");
    for (const auto& [link, pointsTo, target] : cases) {
        std::filesystem::create_symlink(pointsTo, folder_ / link);
        const SaveResult save = SavePatternFile(CountingSteps(3), PathOf(link));
        EXPECT_TRUE(save.saved) << link << ": " << save.reason;
        // Renaming a new file over the name itself would have replaced the link with a plain file,
        // so the link has to be there still.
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
    // The mask also takes in the set-user, set-group and sticky bits, so a save that added one of
    // them would fail here.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(path), (Bytes{1, 2, 3}));
}

TEST_F(PatternFilePosixTest, ReadOnlyFileIsRefusedAsAPlainWriteWouldRefuseIt)
{
    const std::string path = PathOf("kept.r");
    WriteFile(path, {0xEE});
    // Everyone may create and rename in this folder, so a replace by rename would succeed. The
    // refusal has to come from looking at the file's own permissions.
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    if (!unprivileged::GiveToUser(path.c_str()))
        GTEST_SKIP() << "no unprivileged user to give the file to";
    // The unprivileged user owns the file but has no write permission on it. This comes after the
    // change of owner, so the mode is the last word on the file.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

    RUN_UNPRIVILEGED([&] {
        const SaveResult save = SavePatternFile(CountingSteps(3), path);
        EXPECT_FALSE(save.saved);
        EXPECT_EQ(save.reason, std::strerror(EACCES));
        EXPECT_FALSE(save.oldFileDamaged);
        EXPECT_EQ(ReadFile(path), Bytes{0xEE});
        // The list holds the one old file, so the refused save left no temporary file in a folder
        // where it could have made one.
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
    // A second name gives the file two links, which sets it apart from the other files here and
    // decides how a save treats it.
    ASSERT_EQ(::link(linked.c_str(), PathOf("other-name.r").c_str()), 0);
    WriteFile(small, Bytes(10, 0xEE));
    for (const std::string& name : FolderEntries())
        if (!unprivileged::GiveToUser(PathOf(name).c_str()))
            GTEST_SKIP() << "no unprivileged user to give the files to";
    ASSERT_TRUE(unprivileged::GiveToUser(folder_.c_str()));
    // The folder closes only after every file in it is made and handed over. It is opened again at
    // the end of the test, because without write permission TearDown could not remove the files as
    // an ordinary user.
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
        // The same inode number means that the bytes went into the existing file; a replace by
        // rename would have brought in a new one. With 300 bytes written over 5000, the file also
        // has to be cut to its new length.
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
            // The limit is 3 << 20 = 3145728 bytes and the sequence has 5000000, so the write
            // breaks off after the old 10 bytes are already overwritten. That is why
            // oldFileDamaged is expected here and not after the refusals above.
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
    // mkdtemp makes a folder only its owner may enter. Opening it to others lets the unprivileged
    // user reach the file, so the error comes from the file's mode and not from the folder's.
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    // Write permission alone, for the owner only: neither the owner nor another unprivileged user
    // can read the file.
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
    // Far larger than one chunk of 64 << 10 = 65536 bytes, so most of the sequence is still
    // unwritten when the child dies.
    const StepTable big = CountingSteps(1'000'000);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return from this block, or it would run the rest of the test as a second
    // copy; _exit ends it if the signal somehow did not.
    if (child == 0) {
        // Killed once the first chunk is written, before anything is renamed.
        FileProgress progress;
        progress.chunkBytes = 64 << 10;
        // SIGKILL cannot be caught, so no destructor or handler gets to tidy up, and the temporary
        // file stays as it would after a crash.
        progress.advanced = [](std::int64_t, std::int64_t) {
            ::raise(SIGKILL);
            return true;
        };
        SavePatternFile(big, path, progress);
        ::_exit(0);
    }
    int status = 0;
    // Waiting also reaps the child. Until then its process id stays taken by a zombie, and the
    // later save has to find that this writer is gone.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    std::vector<std::string> leftOvers;
    for (const std::string& name : FolderEntries()) {
        if (WriterOfTemporaryFile(name))
            leftOvers.push_back(name);
    }
    ASSERT_EQ(leftOvers.size(), 1u);
    // The name alone identifies the writer, by the child's id and not the parent's, so the stamp
    // is taken in the process that saves.
    EXPECT_EQ(WriterOfTemporaryFile(leftOvers[0])->pid, static_cast<std::uint64_t>(child));
    EXPECT_EQ(ReadFile(path), old);

    // Files that look alike but are not provably stale stay: this very process's, another
    // machine's, and files of the user's own.
    ProcessStamp self = CurrentProcessStamp();
    const std::string ownLive = TemporaryFileName(self, 7);
    // A machine of the same host name (a clone) saving into this folder: another boot id and machine id.
    ProcessStamp twin = self;
    twin.boot = "0badc0de";
    twin.machine = "feedface";
    const std::string twinLive = TemporaryFileName(twin, 7);
    // This machine's own earlier boot, which its machine id proves.
    ProcessStamp earlier = self;
    earlier.boot = "0badc0de";
    // Without a machine id another boot could belong to a different machine of the same name, so
    // such a file would rightly stay. It is made only where it can be proved stale, and it is not
    // in the list of files to keep.
    if (!self.machine.empty())
        WriteFile(PathOf(TemporaryFileName(earlier, 7)), {0x01});
    // Changed last, because the names above were made from self while it still described this
    // process.
    self.host = "elsewhere";
    const std::string otherHost = TemporaryFileName(self, 7);
    const std::vector<std::string> kept = {ownLive, twinLive, otherHost, ".song.r.tmp", ".ravelon-notes.tmp", "song.r"};
    for (const std::string& name : kept) {
        if (name != "song.r")
            WriteFile(PathOf(name), {0x01});
    }

    // The save goes to another name than the one that was killed, so the clean-up must work from
    // the temporary files in the folder and not from the target. Both the child's file and the one
    // from the earlier boot have to go.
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
    // 100 steps in chunks of 30 give reports at 30, 60, 90 and 100. The last one counts the 10
    // steps left over, not a full chunk.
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
    // Row 150 is past both the table's 41 rows and the file's 100 steps, so it shows whether a
    // cancelled load disturbs cells it would not have filled.
    table.ByteToStep(0x42, 150);
    const StepTable before = table;
    int chunks = 0;
    // The first report answers true (1 < 2) and the second false (2 < 2), so the load stops after
    // 60 of its 100 steps, with data already read.
    progress.advanced = [&chunks](std::int64_t, std::int64_t) { return ++chunks < 2; };
    const LoadResult cancelled = LoadPatternFile(table, PathOf("song.r"), progress);
    EXPECT_EQ(cancelled.status, LoadStatus::Cancelled);
    EXPECT_EQ(table.RowCount(), before.RowCount());
    // Goes past the row count on purpose, to compare the stored cells up to row 150 and the one
    // after it as well.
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
        // 5000000 bytes against a limit of 3145728: the failure comes once megabytes are in the
        // temporary file, so the list of entries at the end also shows that this file was removed.
        const FileSizeLimit limit(3u << 20);
        full = SavePatternFile(CountingSteps(5'000'000), path);
    }
    EXPECT_FALSE(full.saved);
    EXPECT_EQ(full.fileName, path);
    EXPECT_EQ(full.reason, std::strerror(EFBIG));

    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"song.r"});
}

namespace {

// What a plain write of the name, as a shell's `>` opens it, does: "reached <path>" or
// "refused <reason>". The system answers, with its own rules for links.
std::string PlainWriteOf(const std::string& name)
{
    // This really creates or empties whatever the name leads to, so the caller has to rebuild its
    // files before trying the save.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::string("refused ") + std::strerror(errno);
    std::string path(PATH_MAX, '\0');
    // The link of an open descriptor in /proc names the file that was reached, after every link on
    // the way. readlink adds no closing zero, so its return value sets the length; a failure
    // leaves the path empty.
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path.data(), path.size());
    ::close(fd);
    path.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return "reached " + path;
}

// Uses the same "refused <reason>" wording as PlainWriteOf, so that the two answers can be
// compared as whole strings.
std::string SaveOf(const std::string& name)
{
    const SaveResult save = SavePatternFile(CountingSteps(3), name);
    return save.saved ? std::string("saved") : "refused " + save.reason;
}

std::string SystemSetting(const char* name)
{
    // Stays "?" where the setting cannot be opened. The value only goes into failure messages, so
    // the outcome of the test does not depend on it.
    std::string value = "?";
    std::ifstream("/proc/sys/fs/" + std::string(name)) >> value;
    return std::string(name) + "=" + value;
}

} // namespace

TEST_F(PatternFilePosixTest, SaveReachesWhatAPlainWriteOfTheNameReachesAndIsRefusedWhereItIs)
{
    // Whoever saves (S) and another user (O); shared/ is a sticky folder of a third (T), as
    // /tmp is, and the system's link and file protections apply there as this machine has them.
    const bool root = ::geteuid() == 0;
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    const std::filesystem::path base = folder_ / "case";
    struct Case {
        const char* what;
        const char* name;
        // Marks the cases that need a second owner. Without root everything belongs to the saver,
        // and these would test nothing beyond the others.
        bool needsOtherUser;
    };
    const Case cases[] = {
        {"another user's link to their file, in a sticky folder", "shared/show.r", true},
        {"another user's link to nothing yet, in a sticky folder", "shared/new.r", true},
        {"another user's file in a sticky folder", "shared/theirs.r", true},
        {"one's own link in a sticky folder", "shared/own.r", false},
        {"a link to nothing yet", "mine/dangling.r", false},
        {"a link to nothing yet, in a folder the user may not write", "mine/locked.r", false},
        {"a link into a folder reached through a link", "mine/through.r", false},
        {"40 links", "mine/chain40.r", false},
        {"41 links", "mine/chain41.r", false},
        {"a link to a folder", "mine/folder.r", false},
    };
    // Makes the whole tree afresh, because a write changes it. The saver and the other user are
    // parameters, since the two passes give these parts to different users.
    const auto build = [&](uid_t saver, uid_t other) {
        std::filesystem::remove_all(base);
        const auto folder = [&](const char* name, mode_t mode, uid_t owner) {
            const std::string path = (base / name).string();
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
            ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
            // The mode comes last, as mkdir's own is cut by the umask and a change of owner can
            // clear special bits.
            ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
        };
        const auto file = [&](const char* name, mode_t mode, uid_t owner) {
            const std::string path = (base / name).string();
            WriteFile(path, {0xEE});
            ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
            ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
        };
        const auto link = [&](const std::string& to, const std::string& name, uid_t owner) {
            const std::string path = (base / name).string();
            ASSERT_EQ(::symlink(to.c_str(), path.c_str()), 0) << path;
            // lchown changes the owner of the link itself, where chown would follow it. The
            // system's protection in sticky folders goes by the link's owner.
            ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
        };
        ASSERT_EQ(::mkdir(base.c_str(), 0755), 0);
        // With root the folder belongs to neither the saver nor the other user. Links owned by the
        // folder's owner are let through by the system's protection, so sharing an owner would
        // hide the case.
        folder("shared", 01777, root ? 4242 : saver);
        folder("private", 0755, other);
        folder("mine", 0755, saver);
        folder("locked", 0755, other);
        file("private/secret", 0644, other);
        file("shared/theirs.r", 0666, other);
        file("mine/own.r", 0644, saver);
        link("../private/secret", "shared/show.r", other);
        link("../mine/new.r", "shared/new.r", other);
        link("../mine/own.r", "shared/own.r", saver);
        link("new.r", "mine/dangling.r", saver);
        link("../locked/new.r", "mine/locked.r", saver);
        link("../locked", "mine/locked-link", saver);
        // The system follows locked-link into locked/ first, and ".." then leads to the case
        // folder, so this reaches mine/through-new.r. Dropping "locked-link/.." as text would look
        // for mine/mine/through-new.r, whose folder does not exist.
        link("locked-link/../mine/through-new.r", "mine/through.r", saver);
        link("../locked", "mine/folder.r", saver);
        for (const int length : {40, 41}) {
            const std::string prefix = "mine/chain" + std::to_string(length) + "-";
            link("chain" + std::to_string(length) + "-1", "mine/chain" + std::to_string(length) + ".r", saver);
            // The starting link counts too: for length 40 the hops run from 1 to 39 and hop 39
            // points to own.r, which makes 40 links in all. Linux follows 40 and refuses the 41st.
            for (int hop = 1; hop < length; ++hop)
                link(hop + 1 < length ? "chain" + std::to_string(length) + "-" + std::to_string(hop + 1) : "own.r", prefix + std::to_string(hop), saver);
        }
    };

    for (const bool asUser : {false, true}) {
        const uid_t saver = asUser ? unprivileged::User() : ::geteuid();
        // With root the other user differs from the saver in both passes: nobody while root saves,
        // and root while the unprivileged user saves.
        const uid_t other = !root ? saver : asUser ? 0 : unprivileged::kNobody;
        for (const auto& [what, name, needsOtherUser] : cases) {
            if (needsOtherUser && !root)
                continue;  // only root may give a link or file to another user
            const std::string path = (base / name).string();
            const std::string context = std::string(what) + (asUser ? ", unprivileged" : ", as this user") + " (" + SystemSetting("protected_symlinks") +
                ", " + SystemSetting("protected_regular") + ")";
            build(saver, other);
            // A failed ASSERT inside the lambdas leaves only the lambda, so the test has to stop
            // here itself before it works on a half-built tree.
            if (HasFatalFailure())
                return;
            const auto plain = unprivileged::Ask(asUser, [&] { return PlainWriteOf(path); });
            if (!plain)
                GTEST_SKIP() << "cannot drop to an unprivileged user here";
            // The plain write may have created the target or emptied it. Built again, the save
            // meets exactly what the plain write met.
            build(saver, other);
            const bool wasLink = std::filesystem::is_symlink(path);
            const auto saved = unprivileged::Ask(asUser, [&] { return SaveOf(path); });
            ASSERT_TRUE(saved.has_value());
            // The plain write sets the standard: where the system refused it, the save must give
            // the very same reason, and the other user's file must be untouched.
            if (plain->starts_with("refused ")) {
                EXPECT_EQ(*saved, *plain) << context;
                EXPECT_EQ(ReadFile((base / "private/secret").string()), Bytes{0xEE}) << context;
            } else {
                EXPECT_EQ(*saved, "saved") << context;
                // Eight characters are dropped, the length of "reached ", which leaves the path
                // the system itself arrived at. The saved bytes must be in that file.
                EXPECT_EQ(ReadFile(plain->substr(8)), (Bytes{1, 2, 3})) << context << ": " << *plain;
                EXPECT_EQ(std::filesystem::is_symlink(path), wasLink) << context;
            }
        }
    }
}

TEST_F(PatternFilePosixTest, SaveRefusesWhatIsNoRegularFileAndLeavesItAsItWas)
{
    // Device nodes are made here only by root, and never point at a real device a regression could harm.
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    ASSERT_EQ(::mkfifo(PathOf("pipe.r").c_str(), 0666), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = PathOf("socket.r");
    // The path has to be strictly shorter than the array, so that the strcpy below has room for
    // its closing zero.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    // False without root, and also where root may not make nodes, as in some containers. The
    // device case and its entry in the expected list then drop out together.
    const bool device = ::geteuid() == 0 && ::mknod(PathOf("device.r").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    ASSERT_EQ(::mkdir(PathOf("folder.r").c_str(), 0777), 0);
    std::filesystem::create_symlink("pipe.r", folder_ / "to-pipe.r");

    struct Case {
        const char* name;
        mode_t type;
        bool notPlainFile;  // else refused as a folder
    };
    const Case cases[] = {
        {"pipe.r", S_IFIFO, true},
        {"to-pipe.r", S_IFIFO, true},
        {"socket.r", S_IFSOCK, true},
        {"device.r", S_IFCHR, true},
        {"folder.r", S_IFDIR, false},
    };
    for (const bool asUser : {false, true}) {
        for (const auto& [name, type, notPlainFile] : cases) {
            if (type == S_IFCHR && !device)
                continue;
            const std::string path = PathOf(name);
            // The flag and the reason travel back as one string, so a single comparison covers
            // both, along with whether the save claimed to succeed.
            const auto answer = unprivileged::Ask(asUser, [&] {
                const SaveResult save = SavePatternFile(CountingSteps(3), path);
                return std::string(save.saved ? "saved" : "refused") + (save.notPlainFile ? ", not a plain file: " : ": ") + save.reason;
            });
            if (!answer)
                continue;
            EXPECT_EQ(*answer, notPlainFile ? "refused, not a plain file: " + ErrorText(NotPlainFileError()) : std::string("refused: ") + std::strerror(EISDIR))
                << name << (asUser ? ", unprivileged" : "");
            struct stat info {};
            // stat follows links, so to-pipe.r reports the type of the pipe behind it. A save that
            // put a regular file in place of either one would change the type seen here.
            EXPECT_EQ(::stat(path.c_str(), &info), 0) << name;
            EXPECT_EQ(info.st_mode & S_IFMT, type) << name;
        }
    }
    ::close(listening);
    std::vector<std::string> entries = FolderEntries();
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> expected = {"folder.r", "pipe.r", "socket.r", "to-pipe.r"};
    if (device)
        expected.insert(expected.begin(), "device.r");
    EXPECT_EQ(entries, expected) << "no temporary file is left behind";
}

TEST_F(PatternFilePosixTest, ALoadThatFailsPartWayChangesNothingAndASaveWritesTheOldSteps)
{
    const std::string path = PathOf("b.r");
    WriteFile(path, StepBytesOf(CountingSteps(1000), 1, 1000));
    StepTable table(41);
    table.ByteToStep(0x55, 2);
    table.SetCells(3, 1, "note");
    table.ByteToStep(0x42, 150);
    table.SetCells(0, 150, "past");
    const StepTable before = table;

    // After the first chunk the file's descriptor is made to lead to a folder, so the
    // next read fails as a failing disk's would, half way through the file.
    const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    FileProgress progress;
    // Half of the 1000 bytes, so there is a good chunk before the failure and a second read to
    // fail.
    progress.chunkBytes = 500;
    progress.advanced = [&](std::int64_t, std::int64_t) {
        // The load keeps its descriptor to itself, so it is found through /proc by the path it
        // leads to. dup2 then swaps the folder in under the same number, and the loader goes on
        // reading without noticing.
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            // With an error code a descriptor whose link cannot be read simply does not match,
            // instead of throwing out of the middle of the load.
            std::error_code error;
            if (std::filesystem::read_symlink(entry.path(), error) == path)
                ::dup2(folder, std::stoi(entry.path().filename().string()));
        }
        return true;
    };
    const LoadResult load = LoadPatternFile(table, path, progress);
    ::close(folder);

    EXPECT_EQ(load.status, LoadStatus::ReadFailed);
    EXPECT_EQ(load.reason, std::strerror(EISDIR));
    // Although 500 steps were read, none is reported, because none reached the table.
    EXPECT_EQ(load.steps, 0);
    ASSERT_EQ(table.RowCount(), before.RowCount());
    for (int row = 0; row <= 151; ++row) {
        for (int column = 0; column < table.ColCount(); ++column)
            ASSERT_EQ(table.Cells(column, row), before.Cells(column, row)) << column << ", " << row;
    }
    ASSERT_TRUE(SavePatternFile(table, PathOf("a.r")).saved);
    // The table still has 41 rows, so the save writes the 40 steps from before and not the failed
    // file's. The marks in row 150 are past the count and are not saved.
    EXPECT_EQ(ReadFile(PathOf("a.r")), StepBytesOf(before, 1, 40));
}

TEST_F(PatternFilePosixTest, NamesAreTheSystemsBytesWhateverTheirEncoding)
{
    // A hex escape takes in every hex digit that follows, so each one here is followed by another
    // kind of character. The names hold bytes that are not valid UTF-8, and control characters,
    // and must reach the system unchanged.
    for (const std::string name : {"inv\xff.r", "\xc3\x28-latin\xe9.r", "tab\tand\nnewline.r"}) {
        const std::string path = PathOf(name);
        const SaveResult save = SavePatternFile(CountingSteps(3), path);
        ASSERT_TRUE(save.saved) << save.reason;
        EXPECT_EQ(save.fileName, path);
        EXPECT_EQ(ReadFile(path), (Bytes{1, 2, 3}));
        StepTable loaded;
        EXPECT_EQ(LoadPatternFile(loaded, path).status, LoadStatus::Loaded);
        EXPECT_EQ(loaded.RowCount(), 4);
    }
}

TEST_F(PatternFilePosixTest, AFileThatChangesWhileItIsReadLoadsWhatItHeldAndSaysSo)
{
    const StepTable saved = CountingSteps(100);
    struct Case {
        const char* name;
        // The first chunk is 30 steps. Growing to 250 must still load the 100 that were there at
        // the start; shrinking to 45 leaves 15 more to read after the first 30, which makes 45.
        off_t lengthAfterFirstChunk;  // what another program makes of the file part way
        std::int64_t stepsLoaded;
    };
    const Case cases[] = {
        {"grows", 250, 100},
        {"shrinks", 45, 45},
    };
    for (const Case& c : cases) {
        const std::string path = PathOf(std::string(c.name) + ".r");
        ASSERT_TRUE(SavePatternFile(saved, path).saved);
        FileProgress progress;
        progress.chunkBytes = 30;
        bool changed = false;
        progress.advanced = [&](std::int64_t, std::int64_t) {
            // The callback runs after every chunk, but the length must change just once, between
            // the first read and the second.
            if (!changed) {
                EXPECT_EQ(::truncate(path.c_str(), c.lengthAfterFirstChunk), 0) << std::strerror(errno);
            }
            changed = true;
            return true;
        };
        StepTable table;
        const LoadResult load = LoadPatternFile(table, path, progress);
        EXPECT_EQ(load.status, LoadStatus::ChangedWhileRead) << c.name;
        EXPECT_EQ(load.steps, c.stepsLoaded) << c.name;
        // The row count follows the steps really read, not the length at the start: for the
        // shrunken file that is 46 rows, not 101.
        EXPECT_EQ(table.RowCount(), c.stepsLoaded + 1) << c.name;
        EXPECT_EQ(StepBytesOf(table, 1, 30), StepBytesOf(saved, 1, 30)) << c.name;
        EXPECT_EQ(table.Cells(0, static_cast<int>(c.stepsLoaded)), std::to_string(c.stepsLoaded)) << c.name;
    }
}
