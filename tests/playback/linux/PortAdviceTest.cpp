#include "playback/PortAdvice.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A device file of the test's own, removed after.
struct DeviceFile {
    DeviceFile()
    {
        const int file = ::mkstemp(path);
        if (file >= 0)
            ::close(file);
    }
    ~DeviceFile() { std::remove(path); }
    char path[32] = "/tmp/ravelon-advice-XXXXXX";
};

// A group other than root's that the device can be given: the test's own, or when the
// test runs as root, one Debian always has.
const group* OtherGroup()
{
    if (::getegid() != 0)
        return ::getgrgid(::getegid());
    return ::getgrnam("dialout");
}

const std::string kRootOnly =
    "no permission: only root may use it; give it to your user with a udev rule (see README, \"A serial or parallel port for your user\")";

} // namespace

TEST(PortAdvice, EachKindOfPortGetsAdviceThatFitsIt)
{
    DeviceFile file;
    const std::string device = file.path;
    const AdviceFolders nowhere{"/nonexistent", "/nonexistent"};
    struct Case {
        PortAddress address;
        int error;
        std::string advice;
    };
    const Case cases[] = {
        {SerialAddress{"/dev/gone"}, ENOENT, "the board is not plugged in (or was unplugged)"},
        {SerialAddress{device}, EBUSY, "busy: another program holds the board"},
        {ParallelAddress{1}, EBUSY, "busy: another program or driver holds the port"},
        {ParallelAddress{1}, ENOTTY, "not a parallel port"},
        {FtdiAddress{"i:0x0403:0x6001:0"}, EACCES,
         "no permission: install the udev rule that comes with the program, then plug the chip in again (see README)"},
        {FtdiAddress{"i:0x0403:0x6001:0"}, ENODEV, "the chip is not plugged in (or was unplugged)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortAdvice(c.address, device, c.error, nowhere), c.advice) << c.address.index() << ' ' << c.error;
}

TEST(PortAdvice, APortClosedToTheUserNamesAGroupOnlyWhereThatGroupMayUseIt)
{
    DeviceFile file;
    const group* other = OtherGroup();
    ASSERT_NE(other, nullptr);
    const std::string otherName = other->gr_name;
    const std::string join = "no permission: join group " + otherName + " (sudo adduser $USER " + otherName + "), then log in again";
    // Each case: the device's mode and group, then the advice for a serial and a parallel port.
    struct Case {
        mode_t mode;
        gid_t group;
        std::string advice;
    };
    std::vector<Case> cases = {
        {0660, other->gr_gid, join},
        {0600, other->gr_gid, kRootOnly},
        {0640, other->gr_gid, kRootOnly},
        {0606, other->gr_gid, kRootOnly},
    };
    // Only root may give a file to group root.
    if (::geteuid() == 0)
        cases.push_back({0660, 0, kRootOnly});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " group " + std::to_string(c.group));
        ASSERT_EQ(::chown(file.path, static_cast<uid_t>(-1), c.group), 0);
        ASSERT_EQ(::chmod(file.path, c.mode), 0);
        EXPECT_EQ(PortAdvice(SerialAddress{file.path}, file.path, EACCES), c.advice);
        EXPECT_EQ(PortAdvice(ParallelAddress{1}, file.path, EPERM), c.advice);
    }
    // A device that cannot be looked at: the group such ports usually have.
    EXPECT_EQ(PortAdvice(SerialAddress{"/nonexistent/ttyACM9"}, "/nonexistent/ttyACM9", EACCES),
              "no permission: join group dialout (sudo adduser $USER dialout), then log in again");
    EXPECT_EQ(PortAdvice(ParallelAddress{1}, "/nonexistent/parport0", EACCES),
              "no permission: join group lp (sudo adduser $USER lp), then log in again");
}
