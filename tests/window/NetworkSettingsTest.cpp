// The settings file of the network outputs and the start-up that reads it: the CID
// made once and kept, the outputs kept, lines that cannot be read kept as they stand,
// a file that cannot be read never written over, and windows that save into one file
// each keeping the others' outputs.

#include "window/NetworkSettings.h"
#include "window/StartingSettings.h"

#include "core/SystemError.h"
#include "patterns/SystemFiles.h"
#include "playback/NetworkOutputUrl.h"
#include "support/ChildProcesses.h"
#include "window/WindowTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <cerrno>
#include <functional>

namespace {

const std::string kCidLine = "cid 6f1d3e52-8a04-4b7c-912e-55aa10203040\n";

NetworkOutputChange Added(const NetworkAddress& output)
{
    return {NetworkOutputChange::Kind::Add, output};
}

NetworkOutputChange Removed(const NetworkAddress& output)
{
    return {NetworkOutputChange::Kind::Remove, output};
}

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
    StartingSettings StartUp(int folderError = 0) const
    {
        return LoadStartingSettings([this, folderError](std::string& folder) {
            folder = Folder();
            return folderError;
        });
    }
    std::filesystem::path File() const { return folder_ / std::string(kNetworkSettingsFile); }
    void WriteFile(const std::string& text) const { WriteFileAt(File(), text); }
    static void WriteFileAt(const std::filesystem::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string ReadFile() const { return ReadFileAt(File()); }
    static std::string ReadFileAt(const std::filesystem::path& path)
    {
        std::ostringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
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

TEST_F(NetworkSettingsTest, OutputsAreReadAndWrittenBackWithTheLinesThisVersionCannotRead)
{
    WriteFile("cid 6F1D3E52-8a04-4b7c-912e-55aa10203040\r\n"
              "e131://192.168.1.50/1?start=1&level=255&rate=40\n"
              "e131://192.168.1.51/0\n"
              "nonsense\n"
              "artnet://[fe80::2]/0?rate=20\n");
    const StartingSettings starting = StartUp();
    const NetworkSettings& settings = starting.network;
    EXPECT_EQ(CidText(settings.cid), "6f1d3e52-8a04-4b7c-912e-55aa10203040");
    EXPECT_EQ(settings.otherLines, (std::vector<std::string>{"e131://192.168.1.51/0", "nonsense"}));
    ASSERT_EQ(settings.outputs.size(), 2u);
    EXPECT_EQ(settings.outputs[0].host, "192.168.1.50");
    EXPECT_EQ(settings.outputs[1].host, "fe80::2");
    EXPECT_EQ(settings.outputs[1].rate, 20);

    const NetworkAddress strip{NetworkProtocol::ArtNet, "strip.local", 6455, 3, 9, 128, 25};
    const SavedNetworkSettings saved = starting.save({Added(strip)});
    ASSERT_EQ(saved.problem, "");
    NetworkSettings expected = settings;
    expected.outputs.push_back(strip);
    EXPECT_EQ(saved.settings, expected);
    EXPECT_EQ(StartUp().network, expected);
}

// Each kind of settings file as a user may have it: what the start-up reads from it and
// says of it, and the file's bytes once an output was added.
TEST_F(NetworkSettingsTest, EachSettingsFileIsReadAndKeptOrLeftAsItWas)
{
    const NetworkAddress added{NetworkProtocol::E131, "10.0.0.7", 0, 2, 1, 255, 40};
    const std::string addedLine = NetworkOutputUrl(added) + "\n";
    const std::string big = kCidLine + std::string(2 << 20, '#') + "\n";
    const std::filesystem::path elsewhere = folder_ / "kept-elsewhere";
    const auto unremembered = [](const std::string& why) { return UnrememberedOutputsText(why); };
    // What reading a folder as a file answers on this system.
    const int folderError = [this] {
        SystemHandle file;
        std::int64_t size = 0;
        return OpenPlainFileForReading(Folder(), file, size);
    }();
    struct Case {
        const char* what;
        std::function<bool()> prepare;  // false where this system cannot make the case
        int folderError;                // what finding the configuration folder answers
        std::size_t outputs;            // offered at start
        std::string problem;            // said on the terminal and the message line; "" for nothing
        std::string after;              // the file's bytes once an output was added; "" where it is no file
        std::filesystem::path where;    // where those bytes are; the settings file when empty
    };
    const Case cases[] = {
        {"a settings file", [&] { WriteFile(kCidLine + "e131://10.0.0.9/4\n"); return true; }, 0, 1, "",
         kCidLine + "e131://10.0.0.9/4?start=1&level=255&rate=40\n" + addedLine, {}},
        {"no settings file yet", [] { return true; }, 0, 0, "", "", {}},
        {"a file without a CID", [&] { WriteFile("e131://10.0.0.9/4\n"); return true; }, 0, 1, "", "", {}},
        {"no configuration folder", [] { return true; }, ENOENT, 0, unremembered(SystemErrorText(ENOENT)), "", {}},
        // Something that is no plain file cannot be read on any system.
        {"a folder in the file's place", [&] { return std::filesystem::create_directories(File()); }, 0, 0,
         unremembered(SystemErrorText(folderError)), "", {}},
        {"a link to a file kept elsewhere",
         [&] {
             WriteFileAt(elsewhere, kCidLine);
             std::error_code error;
             std::filesystem::create_symlink(elsewhere, File(), error);
             return !error;
         },
         0, 0, "", kCidLine + addedLine, elsewhere},
        {"an output with a setting this version does not know",
         [&] { WriteFile(kCidLine + "e131://10.0.0.9/4\ne131://10.0.0.8/1?priority=150\n"); return true; }, 0, 1, "",
         kCidLine + "e131://10.0.0.9/4?start=1&level=255&rate=40\n" + addedLine + "e131://10.0.0.8/1?priority=150\n", {}},
        {"a last line cut short", [&] { WriteFile(kCidLine + "e131://10.0.0.9/4?level=25"); return true; }, 0, 0, "",
         kCidLine + addedLine + "e131://10.0.0.9/4?level=25\n", {}},
        {"a CID one digit short", [&] { WriteFile("cid 6f1d3e52-8a04-4b7c-912e-55aa1020304\ne131://10.0.0.9/4\n"); return true; }, 0, 1,
         unremembered(WhyLeftAlone(ReadNetworkSettings::Refusal::CidUnreadable)), "", {}},
        {"two CIDs", [&] { WriteFile(kCidLine + "cid 00112233-4455-4677-8899-aabbccddeeff\n"); return true; }, 0, 0,
         unremembered(WhyLeftAlone(ReadNetworkSettings::Refusal::CidUnreadable)), "", {}},
        {"2 MB", [&] { WriteFile(big); return true; }, 0, 0, unremembered(WhyLeftAlone(ReadNetworkSettings::Refusal::TooLarge)), "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(File());
        std::filesystem::remove_all(elsewhere);
        if (!c.prepare()) {
            std::cout << "not on this system: " << c.what << "\n";
            continue;
        }
        const std::filesystem::path where = c.where.empty() ? File() : c.where;
        const bool wasFile = std::filesystem::is_regular_file(where);
        const std::string before = wasFile ? ReadFileAt(where) : "";
        const bool wasFolder = std::filesystem::is_directory(File());

        const StartingSettings starting = StartUp(c.folderError);
        EXPECT_NE(starting.network.cid, Cid{}) << "every run sends under a CID";
        EXPECT_EQ(starting.network.outputs.size(), c.outputs);
        EXPECT_EQ(starting.problem, c.problem);
        const SavedNetworkSettings saved = starting.save({Added(added)});
        const bool remembers = c.problem.empty();
        EXPECT_EQ(saved.problem.empty(), remembers) << saved.problem;

        if (!remembers) {
            EXPECT_EQ(std::filesystem::is_directory(File()), wasFolder) << "left as it was";
            EXPECT_EQ(std::filesystem::is_regular_file(File()), wasFile);
            if (wasFile) {
                EXPECT_EQ(ReadFileAt(where), before) << "not a byte changed";
            }
            continue;
        }
        // Without a file or a CID before, the start-up made the CID, and it was kept.
        const std::string expected = c.after.empty() ? FormatNetworkSettings(saved.settings) : c.after;
        EXPECT_EQ(ReadFileAt(where), expected);
        EXPECT_EQ(saved.settings.cid, starting.network.cid) << "a save never changes the CID";
        EXPECT_EQ(saved.settings.outputs.back(), added);
        if (!c.where.empty()) {
            EXPECT_TRUE(std::filesystem::is_symlink(File())) << "the link stays a link";
        }
    }
}

TEST_F(NetworkSettingsTest, WindowsSavingIntoOneFileKeepEachOthersOutputs)
{
    const NetworkAddress first{NetworkProtocol::E131, "10.0.0.1", 0, 1, 1, 255, 40};
    const NetworkAddress second{NetworkProtocol::E131, "10.0.0.2", 0, 1, 1, 255, 40};
    const NetworkAddress third{NetworkProtocol::ArtNet, "10.0.0.3", 0, 0, 1, 255, 40};
    WriteFile(kCidLine + NetworkOutputUrl(first) + "\nline of a later version\n");
    const StartingSettings a = StartUp();
    const StartingSettings b = StartUp();

    ASSERT_EQ(a.save({Added(second)}).problem, "");
    // B removes what A never had, and adds its own: A's output stays.
    const SavedNetworkSettings afterB = b.save({Removed(first), Added(third)});
    ASSERT_EQ(afterB.problem, "");
    EXPECT_EQ(afterB.settings.outputs, (std::vector<NetworkAddress>{second, third}));
    // A looks again (no changes): it sees B's changes, and nothing is written.
    const auto written = std::filesystem::last_write_time(File());
    const std::string bytes = ReadFile();
    const SavedNetworkSettings look = a.save({});
    EXPECT_EQ(look.settings.outputs, (std::vector<NetworkAddress>{second, third}));
    EXPECT_EQ(ReadFile(), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(File()), written);
    EXPECT_EQ(bytes, kCidLine + NetworkOutputUrl(second) + "\n" + NetworkOutputUrl(third) + "\nline of a later version\n");
    EXPECT_TRUE(std::filesystem::exists(folder_ / std::string(kNetworkSettingsLock))) << "the lock has a file of its own";
}

TEST_F(NetworkSettingsTest, TwoProcessesSavingAtOnceLoseNoOutput)
{
    // Each adds its outputs one save at a time, and checks after each save that none it
    // added before was lost; without the lock, one's save would write over the other's.
    constexpr int kEach = 25;
    const std::vector<int> codes = RunTogether({{RAVELON_SETTINGS_SAVER, Folder(), "1", std::to_string(kEach)},
                                                {RAVELON_SETTINGS_SAVER, Folder(), "2", std::to_string(kEach)}});
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    const StartingSettings after = StartUp();
    EXPECT_EQ(after.network.outputs.size(), 2u * kEach);
    EXPECT_EQ(after.problem, "");
}

TEST(NetworkOutputChanges, ApplyInOrderAndListAnOutputOnce)
{
    const NetworkAddress one{NetworkProtocol::E131, "10.0.0.1", 0, 1, 1, 255, 40};
    const NetworkAddress two{NetworkProtocol::E131, "10.0.0.2", 0, 1, 1, 255, 40};
    std::vector<NetworkAddress> outputs{one};
    ApplyNetworkOutputChanges(outputs, {Added(two), Added(one), Removed(one), Removed(one), Added(one)});
    EXPECT_EQ(outputs, (std::vector<NetworkAddress>{two, one}));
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
