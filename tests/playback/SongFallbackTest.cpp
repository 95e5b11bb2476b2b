#include "core/StepTable.h"
#include "playback/Player.h"
#include "support/Eventually.h"
#include "support/RecordingPort.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A system whose sound fails at once, as Windows' does for now.
class SilentSongOutput final : public SongOutput {
public:
    bool WaitUntilFinished(std::chrono::milliseconds) override { return true; }
};

std::unique_ptr<SongOutput> NoSound(SongSetup setup, std::shared_ptr<SongLink> link)
{
    link->Fail("no sound for " + setup.fileName);
    return std::make_unique<SilentSongOutput>();
}

} // namespace

TEST(SongFallback, WithoutSoundTheStepsPlayByTheSystemClockAndTheReasonIsKept)
{
    StepTable table;
    table.SetRowCount(5);
    for (int row = 1; row <= 4; ++row)
        table.ByteToStep(row, row);
    Player player(MakeSystemStepTimer, NoSound);
    player.SetInterval(2);
    player.UseSong(Player::Song{"song.flac", 250ms});
    auto port = std::make_shared<RecordingPort>();
    ASSERT_TRUE(player.Start(table, port, {}));
    ASSERT_TRUE(Eventually([&] { return port->Bytes().size() >= 10; }));
    player.Stop();
    const SongLink::Problem problem = player.SongProblem();
    EXPECT_TRUE(problem.down);
    EXPECT_EQ(problem.failures, 1u);
    EXPECT_EQ(problem.why, "no sound for song.flac");
    // From step 1 on, wrapping over the pattern's four steps as without a song (a late
    // wake-up may pass steps over, as always).
    const auto bytes = port->Bytes();
    EXPECT_EQ(bytes.front(), 1);
    for (const std::uint8_t value : bytes)
        EXPECT_TRUE(value >= 1 && value <= 4) << static_cast<int>(value);
}
