// A settings file the user may not read, in a folder they may write: the start-up
// must not replace it, though a rename would go through. (The other kinds of settings
// file are in NetworkSettingsTest's table; this one needs a user without privileges.)

#include "support/Unprivileged.h"
#include "window/StartingSettings.h"
#include "window/WindowTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

TEST(StartingSettingsPosix, AFileTheUserMayNotReadIsNeverReplaced)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ravelon-unreadable-settings-" + std::to_string(::getpid()));
    const std::filesystem::path file = folder / std::string(kNetworkSettingsFile);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string kept = "cid 6f1d3e52-8a04-4b7c-912e-55aa10203040\ne131://10.0.0.9/4\nartnet://10.0.0.7/2\n";
    std::ofstream(file, std::ios::binary) << kept;
    if (!unprivileged::GiveToUser(folder.c_str()) || !unprivileged::GiveToUser(file.c_str()))
        GTEST_SKIP() << "no unprivileged user to hand the files to";
    std::filesystem::permissions(file, std::filesystem::perms::none);
    const auto body = [&] {
        const StartingSettings starting = LoadStartingSettings([&](std::string& where) {
            where = folder.string();
            return 0;
        });
        EXPECT_EQ(starting.problem, UnrememberedOutputsText("Permission denied"));
        EXPECT_NE(starting.network.cid, Cid{}) << "this run still sends under a CID";
        const NetworkAddress added{NetworkProtocol::E131, "10.0.0.8", 0, 1, 1, 255, 40};
        EXPECT_EQ(starting.save({{NetworkOutputChange::Kind::Add, added}}).problem, "Permission denied");
    };
    RUN_UNPRIVILEGED(body);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    std::ostringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    EXPECT_EQ(bytes.str(), kept) << "the CID and both outputs are still there";
    std::filesystem::remove_all(folder);
}
