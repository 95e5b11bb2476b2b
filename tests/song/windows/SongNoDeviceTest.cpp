// A Windows with no sound output at all: Wine with its sound driver set to none has no
// default render device, as a PC without speakers or headphones set up has none.
#include "core/StepTable.h"
#include "playback/Player.h"
#include "support/Eventually.h"
#include "support/FakeSoundCardRecord.h"
#include "support/RecordingPort.h"
#include "support/windows/FakeSoundCardSetup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Wine's sound driver set to none for this test's program, and set back after.
class NoSoundDriver {
public:
    NoSoundDriver()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
            wchar_t value[64] = {};
            DWORD bytes = sizeof value - sizeof(wchar_t);
            had_ = RegQueryValueExW(key, L"Audio", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS;
            before_ = value;
            RegCloseKey(key);
        }
        set_ = fakecard::UseWineSoundDriver(L"");
    }
    ~NoSoundDriver()
    {
        if (had_) {
            fakecard::UseWineSoundDriver(before_.c_str());
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", L"Audio");
        }
    }
    bool Set() const { return set_; }

private:
    bool had_ = false;
    bool set_ = false;
    std::wstring before_;
};

} // namespace

TEST(SongNoDevice, TheMessageLineSaysThereIsNoSoundOutputAndTheLightsGoOn)
{
    const NoSoundDriver none;
    ASSERT_TRUE(none.Set());
    const auto folder = std::filesystem::temp_directory_path() / ("ravelon-no-device-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::string song = (folder / "song.wav").string();
    ASSERT_TRUE(fakecard::WriteNumberedSong(song, 5));

    StepTable steps = fakecard::NumberedSteps(20);
    auto port = std::make_shared<RecordingPort>();
    Player player;
    player.SetInterval(10);
    player.UseSong(Player::Song{song, 0ms});
    ASSERT_TRUE(player.Start(steps, port, {}));
    ASSERT_TRUE(Eventually([&] { return player.SongProblem().down; }, 10s));
    EXPECT_NE(player.SongProblem().why.find("no sound output"), std::string::npos) << player.SongProblem().why;
    // Without sound the steps go on by the system clock.
    const std::size_t before = port->Bytes().size();
    EXPECT_TRUE(Eventually([&] { return port->Bytes().size() > before + 50; }, 10s));
    // And the thread that found no device tries again, and says the same, until the stop.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(player.SongProblem().down);
    EXPECT_EQ(player.SongProblem().failures, 1u) << player.SongProblem().why;
    player.Stop();
    EXPECT_TRUE(Eventually([&] { return player.LastRunFinished(); }, 5s));
    std::filesystem::remove_all(folder);
}
