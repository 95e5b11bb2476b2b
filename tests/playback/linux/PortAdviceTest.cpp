#include "playback/PortAdvice.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

TEST(PortAdvice, EachKindOfPortGetsAdviceThatFitsIt)
{
    // A device file of the test's own: its group is whatever group the test runs in.
    char pattern[] = "/tmp/ravelon-advice-XXXXXX";
    const int file = ::mkstemp(pattern);
    ASSERT_GE(file, 0);
    ::close(file);
    const std::string device = pattern;
    const group* own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    const std::string group = own->gr_name;

    struct Case {
        PortAddress address;
        int error;
        std::string advice;
    };
    const Case cases[] = {
        {SerialAddress{device}, EACCES, "no permission: join group " + group + " (sudo adduser $USER " + group + "), then log in again"},
        {ParallelAddress{1}, EACCES, "no permission: join group " + group + " (sudo adduser $USER " + group + "), then log in again"},
        {SerialAddress{"/dev/gone"}, ENOENT, "the board is not plugged in (or was unplugged)"},
        {SerialAddress{device}, EBUSY, "busy: another program holds the board"},
        {ParallelAddress{1}, EBUSY, "busy: another program or driver holds the port"},
        {FtdiAddress{"i:0x0403:0x6001:0"}, EACCES,
         "no permission: install the udev rule that comes with the program, then plug the chip in again (see README)"},
        {FtdiAddress{"i:0x0403:0x6001:0"}, ENODEV, "the chip is not plugged in (or was unplugged)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortAdvice(c.address, device, c.error, "/nonexistent"), c.advice) << c.address.index() << ' ' << c.error;
    std::remove(pattern);
}
