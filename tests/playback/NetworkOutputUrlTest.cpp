// Network outputs as the user writes them: what is taken, and what is refused and why.

#include "playback/NetworkOutputUrl.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkOutputUrl, ReadsWhatTheUserWrites)
{
    struct Case {
        const char* url;
        NetworkAddress address;
    };
    // Port 0 means that none was written; it cannot clash with a written port, because h:0 is
    // refused below. The brackets round an IPv6 address are not part of the stored host, and the
    // settings need no fixed order: level=128&start=9 still gives start 9 and level 128.
    const Case cases[] = {
        {"e131://192.168.1.50/1", {NetworkProtocol::E131, "192.168.1.50", 0, 1, 1, 255, 40}},
        {"e131://lights.local:5569/63999?start=505&level=0&rate=1000", {NetworkProtocol::E131, "lights.local", 5569, 63999, 505, 0, 1000}},
        {"artnet://10.0.0.7/0", {NetworkProtocol::ArtNet, "10.0.0.7", 0, 0, 1, 255, 40}},
        {"artnet://[fe80::1]:6455/32767?rate=20", {NetworkProtocol::ArtNet, "fe80::1", 6455, 32767, 1, 255, 20}},
        {"e131://h/2?level=128&start=9", {NetworkProtocol::E131, "h", 0, 2, 9, 128, 40}},
    };
    for (const Case& c : cases) {
        const ParsedNetworkOutput parsed = ParseNetworkOutput(c.url);
        // Ends the test before an empty optional is dereferenced below, and prints why the URL was
        // refused.
        ASSERT_TRUE(parsed.address) << c.url << ": " << parsed.problem;
        EXPECT_EQ(*parsed.address, c.address) << c.url;
        // Written back, it reads as the same output: the settings file keeps it so.
        EXPECT_EQ(ParseNetworkOutput(NetworkOutputUrl(c.address)).address, c.address) << NetworkOutputUrl(c.address);
    }
}

// A refusal leaves the address empty and gives one exact message, so a change of wording in the
// parser has to be made here too.
TEST(NetworkOutputUrl, RefusesBadSettingsSayingWhy)
{
    struct Case {
        const char* url;
        const char* problem;
    };
    // Limits are tried just past their ends: start 505 puts the eighth channel at 505 + 7 = 512,
    // so 506 is refused. An empty value, as in h:/1 or level=, is refused rather than replaced by
    // the default.
    const Case cases[] = {
        {"e131:///1", "Type the controller's IP address or host name."},
        {"e131://h/0", "An E1.31 universe is from 1 to 63999."},
        {"e131://h/64000", "An E1.31 universe is from 1 to 63999."},
        {"artnet://h/32768", "An Art-Net port address is from 0 to 32767."},
        {"e131://h/1?start=506", "The start channel is from 1 to 505, so that the eight channels fit in the universe."},
        {"e131://h/1?start=0", "The start channel is from 1 to 505, so that the eight channels fit in the universe."},
        {"artnet://h/1?level=256", "The level is from 0 to 255."},
        {"e131://h/1?rate=0", "The rate cap is from 1 to 1000 frames a second."},
        {"e131://h/1?rate=1001", "The rate cap is from 1 to 1000 frames a second."},
        {"e131://h:0/1", "The port must be a whole number from 1 to 65535."},
        {"e131://h:/1", "The port must be a whole number from 1 to 65535."},
        {"e131://h/x", "The universe must be a whole number."},
        {"e131://h", "The universe is missing: e131://HOST/UNIVERSE."},
        {"e131://h/1?level=", "The level must be a whole number."},
        {"e131://h/1?speed=3", "Unknown setting \"speed\": the settings are start, level and rate."},
        {"e131://[::1/1", "An IPv6 address needs its closing bracket."},
        {"http://h/1", "A network output starts with e131:// or artnet://."},
        {"e131://user:pass@h/1", "A controller takes no user name or password: give only its host, as e131://HOST/UNIVERSE."},
    };
    for (const Case& c : cases) {
        const ParsedNetworkOutput parsed = ParseNetworkOutput(c.url);
        EXPECT_FALSE(parsed.address) << c.url;
        EXPECT_EQ(parsed.problem, c.problem) << c.url;
    }
}

// The short name is the protocol, the host and the universe after a u; start, level and rate do
// not show.
TEST(NetworkOutputUrl, ShortNamesForThePortList)
{
    EXPECT_EQ(NetworkOutputName({NetworkProtocol::E131, "192.168.1.50", 0, 1, 1, 255, 40}), "E1.31 192.168.1.50 u1");
    EXPECT_EQ(NetworkOutputName({NetworkProtocol::ArtNet, "strip.local", 0, 0, 1, 255, 40}), "Art-Net strip.local u0");
}

} // namespace
