/*
 * Probes parallel ports in a throwaway folder tree instead of the machine's own /dev and /sys, and
 * checks the reason given when a port can't be used. The fixture builds the tree anew for each
 * test and removes it afterwards; the tests put device files, module folders or a modules.dep into
 * it before they probe. The permission test probes in a forked child, which can give up root for
 * good, and gets the reason back through a pipe.
 */
#include "playback/PortProbe.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A /dev and a /sys of the test's own.
struct SystemFolders : ::testing::Test {
    SystemFolders()
    {
        // mkdtemp writes the name it chose over the X's, so this must be a writable array.
        char pattern[] = "/tmp/ravelon-probe-XXXXXX";
        root = ::mkdtemp(pattern);
        // Open to everyone, as /dev is: only the device itself is closed.
        std::filesystem::permissions(root, std::filesystem::perms::all & ~std::filesystem::perms::others_write & ~std::filesystem::perms::group_write);
        std::filesystem::create_directories(root / "dev");
        std::filesystem::create_directories(root / "sys");
    }
    ~SystemFolders() override { std::filesystem::remove_all(root); }

    // Ports count from 1 and device files from 0: port 1 is looked for at dev/parport0.
    PortReport Probe(ParallelAddress port = {1}) const
    {
        return ProbePort(port, (root / "dev").string(), {(root / "sys").string(), (root / "modules").string()});
    }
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

TEST_F(SystemFolders, AMissingDeviceSaysWhatIsMissingAndAdvisesOnlyWhatThisKernelCanDo)
{
    // Each case: the parts of the system that are there (folders under sys/, a line of
    // the kernel's modules.dep), then the advice for LPT1 and whether the port is absent.
    struct Case {
        std::vector<std::string> sys;
        std::string modulesDep;
        std::string advice;
        bool absent;
    };
    const std::string noPort = "the system sees no such parallel port (is it enabled in the BIOS or UEFI setup?)";
    // Without class/parport/parport0 the port is absent, and parport_pc is advised only if
    // modules.dep lists it and module/parport_pc isn't there yet. With it, the advice turns on
    // ppdev: loaded, listed or neither. A compressed ppdev.ko.zst counts as listed; ppdevx.ko or a
    // folder called ppdev.ko doesn't.
    const Case cases[] = {
        {{}, "", noPort, true},
        {{}, "kernel/drivers/parport/parport_pc.ko.xz: kernel/drivers/parport/parport.ko.xz\n",
         "the system sees no such parallel port (is it enabled in the BIOS or UEFI setup? sudo modprobe parport_pc)", true},
        {{"module/parport_pc"}, "kernel/drivers/parport/parport_pc.ko: kernel/drivers/parport/parport.ko\n", noPort, true},
        {{"module/ppdev"}, "", noPort, true},
        {{"class/parport/parport0"}, "kernel/drivers/char/ppdev.ko.zst: kernel/drivers/parport/parport.ko.zst\n",
         "the ppdev module is not loaded (sudo modprobe ppdev)", false},
        {{"class/parport/parport0"}, "", "this kernel has no ppdev module, through which programs reach the port", false},
        {{"class/parport/parport0"}, "kernel/drivers/char/ppdevx.ko: \nextra/ppdev.ko/other.ko:\n",
         "this kernel has no ppdev module, through which programs reach the port", false},
        {{"class/parport/parport0", "module/ppdev"}, "", "the device file is missing, though the port is there", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advice + " / " + c.modulesDep);
        // The cases share one root, so a folder left by the case before would change the advice.
        std::filesystem::remove_all(root / "sys");
        std::filesystem::remove_all(root / "modules");
        for (const std::string& folder : c.sys)
            std::filesystem::create_directories(root / "sys" / folder);
        std::filesystem::create_directories(root / "modules");
        std::ofstream(root / "modules/modules.dep") << c.modulesDep;
        const PortReport report = Probe();
        EXPECT_EQ(report.device, (root / "dev/parport0").string());
        EXPECT_FALSE(report.usable);
        EXPECT_EQ(report.reason, c.advice);
        EXPECT_EQ(report.absent, c.absent);
    }
    // Port 1 is still in the tree from the last case, so port 2 is absent only if its own number
    // is looked up.
    std::filesystem::create_directories(root / "sys/module/ppdev");
    EXPECT_TRUE(Says(Probe({2}), "sees no such parallel port")) << "each port is looked for by its own number";
    EXPECT_TRUE(Probe({2}).absent);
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
    // Closed to whoever probes and open to a group: the test itself, shut out as the
    // file's owner, or, when it runs as root (who may open anything), a child that drops
    // to nobody, who is in no group of the device's. Root's own group is never advised.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        const group* lp = ::getgrnam("lp");
        if (lp == nullptr)
            GTEST_SKIP() << "no group lp here";
        ASSERT_EQ(::chown(device.c_str(), 0, lp->gr_gid), 0);
    }
    // The owner's bits alone decide for the owner, even one who is in the group, so 0060 shuts the
    // test out. With 0660 on a file of root and lp, nobody falls under the others, who have no
    // rights.
    ASSERT_EQ(::chmod(device.c_str(), asRoot ? 0660 : 0060), 0);
    struct stat deviceStatus {};
    ASSERT_EQ(::stat(device.c_str(), &deviceStatus), 0);
    const group* owner = ::getgrgid(deviceStatus.st_gid);
    ASSERT_NE(owner, nullptr);
    const std::string groupName = owner->gr_name;

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it never runs the fixture's destructor, which would
    // remove the folders under the parent, nor goes on with the tests.
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The user goes last: once setuid has given up root, the groups can no longer be changed.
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
    // The read ends only when no write end is open, so the parent has closed its own first.
    // Emptying the pipe before waitpid also keeps the child from blocking on a full one.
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
