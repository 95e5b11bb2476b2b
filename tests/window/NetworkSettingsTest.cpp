// The settings file of the network outputs: the CID made once and kept, the outputs
// kept, lines that cannot be read left out, and a file that cannot be read left alone.

#include "window/NetworkSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class NetworkSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path()
                / ("ravelon-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                   + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Folder() const { return folder_.string(); }
    std::filesystem::path File() const { return folder_ / std::string(kNetworkSettingsFile); }
    void WriteFile(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
    std::string ReadFile() const
    {
        std::ostringstream text;
        text << std::ifstream(File(), std::ios::binary).rdbuf();
        return text.str();
    }

    std::filesystem::path folder_;
};

TEST_F(NetworkSettingsTest, TheCidIsMadeOnceAndKept)
{
    NetworkSettings first;
    ASSERT_EQ(LoadNetworkSettings(Folder(), first), 0);
    EXPECT_NE(first.cid, Cid{});
    EXPECT_EQ(first.cid[6] >> 4, 4) << "a random (version 4) UUID";
    EXPECT_EQ(first.cid[8] >> 6, 2);
    NetworkSettings again;
    ASSERT_EQ(LoadNetworkSettings(Folder(), again), 0);
    EXPECT_EQ(again.cid, first.cid);
}

TEST_F(NetworkSettingsTest, OutputsAreKeptAndUnreadableLinesLeftOut)
{
    WriteFile("cid 6F1D3E52-8a04-4b7c-912e-55aa10203040\r\n"
              "e131://192.168.1.50/1?start=1&level=255&rate=40\n"
              "e131://192.168.1.51/0\n"
              "nonsense\n"
              "artnet://[fe80::2]/0?rate=20");
    NetworkSettings settings;
    ASSERT_EQ(LoadNetworkSettings(Folder(), settings), 0);
    EXPECT_EQ(CidText(settings.cid), "6f1d3e52-8a04-4b7c-912e-55aa10203040");
    ASSERT_EQ(settings.outputs.size(), 2u);
    EXPECT_EQ(settings.outputs[0].host, "192.168.1.50");
    EXPECT_EQ(settings.outputs[1].host, "fe80::2");
    EXPECT_EQ(settings.outputs[1].rate, 20);

    settings.outputs.push_back(NetworkAddress{NetworkProtocol::ArtNet, "strip.local", 6455, 3, 9, 128, 25});
    ASSERT_EQ(SaveNetworkSettings(Folder(), settings), 0);
    NetworkSettings saved;
    ASSERT_EQ(LoadNetworkSettings(Folder(), saved), 0);
    EXPECT_EQ(saved, settings);
}

TEST_F(NetworkSettingsTest, AFileWithoutACidKeepsItsOutputsAndGetsOne)
{
    WriteFile("e131://10.0.0.9/4\n");
    NetworkSettings settings;
    ASSERT_EQ(LoadNetworkSettings(Folder(), settings), 0);
    ASSERT_EQ(settings.outputs.size(), 1u);
    EXPECT_EQ(ReadFile(), FormatNetworkSettings(settings));
}

TEST_F(NetworkSettingsTest, AFileThatCannotBeReadIsLeftAlone)
{
    // In the file's place, something that is no plain file.
    std::filesystem::create_directories(File());
    NetworkSettings settings;
    EXPECT_NE(LoadNetworkSettings(Folder(), settings), 0);
    EXPECT_NE(settings.cid, Cid{});
    EXPECT_TRUE(std::filesystem::is_directory(File()));
}

TEST(CidText, ReadsOnlyWhatItWrites)
{
    std::random_device random;
    const Cid cid = NewCid(random);
    EXPECT_EQ(ParseCid(CidText(cid)), cid);
    for (const char* bad : {"", "6f1d3e52-8a04-4b7c-912e-55aa1020304", "6f1d3e52-8a04-4b7c-912e-55aa102030400",
                            "6f1d3e52x8a04-4b7c-912e-55aa10203040", "6f1d3e52-8a04-4b7c-912e-55aa1020304g"})
        EXPECT_FALSE(ParseCid(bad)) << bad;
}

} // namespace
