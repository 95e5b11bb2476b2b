#include "playback/PortProbe.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// A /dev and a /sys of the test's own.
struct SystemFolders : ::testing::Test {
    SystemFolders()
    {
        char pattern[] = "/tmp/ravelon-probe-XXXXXX";
        root = ::mkdtemp(pattern);
        // Open to everyone, as /dev is: only the device itself is closed.
        std::filesystem::permissions(root, std::filesystem::perms::all & ~std::filesystem::perms::others_write & ~std::filesystem::perms::group_write);
        std::filesystem::create_directories(root / "dev");
        std::filesystem::create_directories(root / "sys");
    }
    ~SystemFolders() override { std::filesystem::remove_all(root); }

    PortReport Probe(ParallelAddress port = {1}) const { return ProbePort(port, (root / "dev").string(), (root / "sys").string()); }
    void Make(const std::filesystem::path& relative) const
    {
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << "";
    }

    std::filesystem::path root;
};

bool Says(const PortReport& report, const std::string& words)
{
    return report.reason.find(words) != std::string::npos;
}

} // namespace

TEST_F(SystemFolders, AMissingDeviceSaysWhetherTheModuleOrThePortIsMissing)
{
    PortReport report = Probe();
    EXPECT_EQ(report.device, (root / "dev/parport0").string());
    EXPECT_FALSE(report.usable);
    EXPECT_TRUE(Says(report, "ppdev module is not loaded")) << report.reason;

    std::filesystem::create_directories(root / "sys/module/ppdev");
    report = Probe();
    EXPECT_TRUE(Says(report, "sees no such parallel port")) << report.reason;

    std::filesystem::create_directories(root / "sys/class/parport/parport0");
    report = Probe();
    EXPECT_TRUE(Says(report, "device file is missing")) << report.reason;
    EXPECT_TRUE(Says(Probe({2}), "sees no such parallel port")) << "each port is looked for by its own number";
}

TEST_F(SystemFolders, SomethingElseInThePortsPlaceIsNotAParallelPort)
{
    Make("dev/parport0");
    const PortReport report = Probe();
    EXPECT_FALSE(report.usable);
    EXPECT_EQ(report.reason, "not a parallel port");
}

TEST_F(SystemFolders, ADeviceTheUserMayNotOpenNamesTheGroupToJoin)
{
    Make("dev/parport0");
    const std::string device = (root / "dev/parport0").string();
    // Closed to whoever probes: the test itself, or, when it runs as root (who may open
    // anything), a child that drops to nobody, who is in no group of the device's.
    const bool asRoot = ::geteuid() == 0;
    ASSERT_EQ(::chmod(device.c_str(), asRoot ? 0660 : 0000), 0);
    struct stat deviceStatus {};
    ASSERT_EQ(::stat(device.c_str(), &deviceStatus), 0);
    const group* owner = ::getgrgid(deviceStatus.st_gid);
    ASSERT_NE(owner, nullptr);
    const std::string groupName = owner->gr_name;

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (asRoot && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        const std::string reason = Probe().reason;
        const bool written = ::write(pipeEnds[1], reason.data(), reason.size()) == static_cast<ssize_t>(reason.size());
        ::_exit(written ? 0 : 4);
    }
    ::close(pipeEnds[1]);
    std::string reason;
    char buffer[512];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        reason.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int exit = 0;
    ASSERT_EQ(::waitpid(child, &exit, 0), child);
    if (WIFEXITED(exit) && WEXITSTATUS(exit) == 3)
        GTEST_SKIP() << "cannot drop to an unprivileged user here";
    ASSERT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << "the probing child failed: " << exit;
    EXPECT_NE(reason.find("no permission: join group " + groupName + " (sudo adduser $USER " + groupName + ")"),
              std::string::npos) << reason;
}
