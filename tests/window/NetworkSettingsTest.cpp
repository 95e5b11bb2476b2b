// The settings file of the network outputs and the start-up that reads it: the CID
// made once and kept, the outputs kept, lines that cannot be read left out, and a
// file that cannot be read never written over.

#include "window/NetworkSettings.h"
#include "window/StartingSettings.h"

#include "playback/NetworkOutputUrl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <cerrno>
#include <functional>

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
    // The start-up as it runs with the test's folder for the user's configuration folder.
    StartingSettings StartUp() const
    {
        return LoadStartingSettings([this](std::string& folder) {
            folder = Folder();
            return 0;
        });
    }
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
    const StartingSettings first = StartUp();
    EXPECT_EQ(first.problem, "");
    EXPECT_NE(first.network.cid, Cid{});
    EXPECT_EQ(first.network.cid[6] >> 4, 4) << "a random (version 4) UUID";
    EXPECT_EQ(first.network.cid[8] >> 6, 2);
    const StartingSettings again = StartUp();
    EXPECT_EQ(again.network.cid, first.network.cid);
    EXPECT_EQ(again.Source().cid, first.network.cid);
    EXPECT_EQ(again.Source().name, "Ravelon") << "what controllers show for this sender";
}

TEST_F(NetworkSettingsTest, OutputsAreKeptAndLinesThatCannotBeReadStayAsTheyStand)
{
    WriteFile("cid 6F1D3E52-8a04-4b7c-912e-55aa10203040\r\n"
              "e131://192.168.1.50/1?start=1&level=255&rate=40\n"
              "e131://192.168.1.51/0\n"
              "nonsense\n"
              "artnet://[fe80::2]/0?rate=20\n");
    NetworkSettings settings = StartUp().network;
    EXPECT_EQ(CidText(settings.cid), "6f1d3e52-8a04-4b7c-912e-55aa10203040");
    EXPECT_EQ(settings.otherLines, (std::vector<std::string>{"e131://192.168.1.51/0", "nonsense"}));
    ASSERT_EQ(settings.outputs.size(), 2u);
    EXPECT_EQ(settings.outputs[0].host, "192.168.1.50");
    EXPECT_EQ(settings.outputs[1].host, "fe80::2");
    EXPECT_EQ(settings.outputs[1].rate, 20);

    settings.outputs.push_back(NetworkAddress{NetworkProtocol::ArtNet, "strip.local", 6455, 3, 9, 128, 25});
    ASSERT_EQ(StartUp().save(settings), "");
    EXPECT_EQ(StartUp().network, settings);
}

TEST_F(NetworkSettingsTest, AFileWithoutACidKeepsItsOutputsAndGetsOne)
{
    WriteFile("e131://10.0.0.9/4\n");
    const NetworkSettings settings = StartUp().network;
    ASSERT_EQ(settings.outputs.size(), 1u);
    EXPECT_EQ(ReadFile(), FormatNetworkSettings(settings));
}

TEST_F(NetworkSettingsTest, StartUpKeepsWhatItCanAndNeverSavesOverWhatItCouldNotRead)
{
    const std::string kept = "cid 6f1d3e52-8a04-4b7c-912e-55aa10203040\ne131://10.0.0.9/4\n";
    const NetworkSettings changed{*ParseCid("00112233-4455-4677-8899-aabbccddeeff"), {}, {}};
    struct Case {
        const char* what;
        std::function<void()> prepare;
        int folderError;     // what finding the configuration folder answers
        bool remembers;      // whether the outputs are kept for the next run
        std::size_t outputs; // read at start
    };
    const Case cases[] = {
        {"a settings file", [&] { WriteFile(kept); }, 0, true, 1},
        {"no settings file yet", [] {}, 0, true, 0},
        {"no configuration folder", [] {}, ENOENT, false, 0},
        // In the file's place, something that is no plain file, which cannot be read on any system.
        {"a file that cannot be read", [&] { std::filesystem::create_directories(File()); }, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(File());
        c.prepare();
        const StartingSettings starting = LoadStartingSettings([&](std::string& folder) {
            folder = Folder();
            return c.folderError;
        });
        EXPECT_NE(starting.network.cid, Cid{}) << "every run sends under a CID";
        EXPECT_EQ(starting.network.outputs.size(), c.outputs);
        EXPECT_EQ(starting.problem.empty(), c.remembers) << starting.problem;
        if (!c.remembers) {
            EXPECT_EQ(starting.problem.rfind("the network outputs cannot be remembered: ", 0), 0u) << starting.problem;
        }
        const bool wasDirectory = std::filesystem::is_directory(File());
        EXPECT_EQ(starting.save(changed).empty(), c.remembers);
        if (c.remembers) {
            EXPECT_EQ(ReadFile(), FormatNetworkSettings(changed));
        } else {
            EXPECT_EQ(std::filesystem::is_directory(File()), wasDirectory) << "left as it was";
            EXPECT_EQ(std::filesystem::is_regular_file(File()), false);
        }
    }
}

TEST_F(NetworkSettingsTest, AFileThisVersionCannotReadWholeIsNeverLost)
{
    const std::string cid = "cid 6f1d3e52-8a04-4b7c-912e-55aa10203040\n";
    const NetworkAddress added{NetworkProtocol::E131, "10.0.0.7", 0, 2, 1, 255, 40};
    struct Case {
        const char* what;
        std::string file;
        std::size_t outputs;  // read at start
        bool remembers;       // a save writes the file
        std::string after;    // the file once an output was added: "" for as it was
    };
    const std::string big = cid + std::string(2 << 20, '#') + "\n";
    const Case cases[] = {
        {"an output with a setting this version does not know", cid + "e131://10.0.0.9/4\ne131://10.0.0.8/1?priority=150\n", 1, true,
         cid + "e131://10.0.0.9/4?start=1&level=255&rate=40\n" + NetworkOutputUrl(added) + "\ne131://10.0.0.8/1?priority=150\n"},
        {"a last line cut short", cid + "e131://10.0.0.9/4?level=25", 0, true,
         cid + NetworkOutputUrl(added) + "\ne131://10.0.0.9/4?level=25\n"},
        {"a CID one digit short", "cid 6f1d3e52-8a04-4b7c-912e-55aa1020304\ne131://10.0.0.9/4\n", 0, false, ""},
        {"two CIDs", cid + "cid 00112233-4455-4677-8899-aabbccddeeff\n", 0, false, ""},
        {"larger than any list of outputs", big, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(c.file);
        const StartingSettings starting = StartUp();
        EXPECT_EQ(starting.network.outputs.size(), c.outputs);
        EXPECT_EQ(starting.problem.empty(), c.remembers) << starting.problem;
        NetworkSettings changed = starting.network;
        changed.outputs.push_back(added);
        EXPECT_EQ(starting.save(changed).empty(), c.remembers);
        EXPECT_EQ(ReadFile(), c.remembers ? c.after : c.file);
        if (c.remembers) {
            EXPECT_EQ(CidText(StartUp().network.cid), "6f1d3e52-8a04-4b7c-912e-55aa10203040") << "the CID stays";
        }
    }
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
