// The host the user typed, through the system's own resolver, on every system: only
// names on this machine are asked for, so no test waits on a name server.

#include "playback/HostNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HostNames, OnlyAnAddressAsWrittenIsNumeric)
{
    struct Case {
        const char* host;
        bool numeric;
    };
    const Case cases[] = {
        {"192.168.1.50", true},
        {"::1", true},
        {"fe80::1", true},
        {"localhost", false},
        {"300.1.1.1", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNumericHost(c.host), c.numeric) << c.host;
}

TEST(HostNames, ANameGivesItsFirstAddressInNumericForm)
{
    const auto address = LookUpHost("localhost");
    ASSERT_TRUE(address.has_value());
    EXPECT_TRUE(*address == "127.0.0.1" || *address == "::1") << *address;
    EXPECT_TRUE(IsNumericHost(*address));
    EXPECT_EQ(LookUpHost("192.168.1.50"), "192.168.1.50");
    EXPECT_FALSE(LookUpHost("").has_value());
}

} // namespace
