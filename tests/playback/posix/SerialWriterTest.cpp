#include "core/PinnedSteps.h"
#include "core/StepTable.h"
#include "playback/OutputThread.h"
#include "playback/SerialWriter.h"
#include "support/Eventually.h"
#include "support/PseudoTerminal.h"
#include "support/TeeingPort.h"

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <thread>

using namespace std::chrono_literals;

namespace {

// All 256 step values, played at 1 ms on the system's timer to a board on a
// pseudo-terminal, with what the output thread played recorded beside it.
struct SerialPlaying : ::testing::Test {
    SerialPlaying()
        : table(257)
    {
        for (int value = 0; value < 256; ++value)
            table.ByteToStep(value, value + 1);
    }

    void Start(const std::string& device, SerialWriter::Timing timing)
    {
        port = std::make_shared<TeeingPort>(std::make_shared<SerialWriter>(device, timing));
        output = std::make_unique<OutputThread>(OutputThread::Setup{pinned.emplace(table).Bytes(), port, MakeSystemStepTimer(), 1ms, {}});
    }

    // Reads what arrives until `enough` holds.
    template <typename Condition>
    void Collect(PseudoTerminal& board, Condition enough)
    {
        ASSERT_TRUE(Eventually([&] {
            const std::vector<std::uint8_t> more = board.Take();
            arrived.insert(arrived.end(), more.begin(), more.end());
            return enough();
        }));
    }

    StepTable table;
    // Held while the output thread may read the steps; goes before the table.
    std::optional<PinnedSteps> pinned;
    std::shared_ptr<TeeingPort> port;
    std::unique_ptr<OutputThread> output;
    std::vector<std::uint8_t> arrived;
};

const SerialWriter::Timing kNoWait{0ms, 1000ms};

} // namespace

TEST_F(SerialPlaying, WhatArrivesIsExactlyWhatWasPlayedInOrderWithEveryValueIntact)
{
    PseudoTerminal board;
    Start(board.Device(), kNoWait);
    Collect(board, [&] { return output->StepsPlayed() >= 600; });
    output->Stop();
    ASSERT_TRUE(output->WaitUntilFinished(20s));
    Collect(board, [&] { return arrived.size() >= port->Written().size(); });

    // Raw: 0x0A, 0x0D, 0x11, 0x13, 0x7F and the rest arrive as they were played, never
    // translated, doubled or reordered; a skipped step simply is not there.
    EXPECT_EQ(arrived, port->Written());
    const std::set<std::uint8_t> values(arrived.begin(), arrived.end());
    EXPECT_EQ(values.size(), 256u) << "two rounds of all 256 values were played";
    EXPECT_TRUE(board.FarEndClosed()) << "the line is let go when playing ends";
}

TEST_F(SerialPlaying, TheFirstStepWaitsForTheBoardToSayItIsReady)
{
    PseudoTerminal board;
    Start(board.Device(), {60s, 1s});
    EXPECT_FALSE(board.AwaitArrival(200ms)) << "nothing is sent to a board that is still starting";
    EXPECT_EQ(output->StepsPlayed(), 0u);

    board.Send('R');
    Collect(board, [&] { return arrived.size() >= 10; });
    // The tee records a byte once its write returns, which may be after the board has it.
    ASSERT_TRUE(Eventually([&] { return port->Written().size() >= 10; }));
    const std::vector<std::uint8_t> written = port->Written();
    EXPECT_EQ(std::vector<std::uint8_t>(arrived.begin(), arrived.begin() + 10), std::vector<std::uint8_t>(written.begin(), written.begin() + 10));
    EXPECT_EQ(arrived.front(), 0) << "playing starts at the first step once the board is ready";
}

TEST_F(SerialPlaying, ABoardThatSaysNothingIsPlayedToAfterTheWait)
{
    PseudoTerminal board;
    Start(board.Device(), {50ms, 1s});
    Collect(board, [&] { return arrived.size() >= 10; });
    EXPECT_EQ(arrived.front(), 0);
}

TEST_F(SerialPlaying, StopEndsTheWaitForABoardAndLetsTheLineGo)
{
    PseudoTerminal board;
    Start(board.Device(), {60s, 1s});
    output->Stop();
    EXPECT_TRUE(output->WaitUntilFinished(20s)) << "a stop is not held up by a board that never says it is ready";
    EXPECT_EQ(output->StepsPlayed(), 0u);
    EXPECT_TRUE(board.FarEndClosed());
}

TEST_F(SerialPlaying, ABoardThatHangsUpIsReportedAndTakenBackWhenItReturns)
{
    // The program opens the board by a name that, like a USB serial port's, comes back
    // when the board does.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ravelon-serial-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path name = folder / "ttyBOARD";
    auto board = std::make_unique<PseudoTerminal>();
    std::filesystem::create_symlink(board->Device(), name);
    Start(name.string(), kNoWait);
    Collect(*board, [&] { return arrived.size() >= 20; });

    // Unplugged, the board's name goes with it, and so no retry can reach a pseudo-terminal
    // that another program opens meanwhile under the old one's number.
    board->HangUp();
    std::filesystem::remove(name);
    ASSERT_TRUE(Eventually([&] { return output->Failures().count == 1; }));
    EXPECT_EQ(output->Failures().error, EIO);
    const auto playedWhileAway = output->StepsPlayed();
    ASSERT_TRUE(Eventually([&] { return output->StepsPlayed() > playedWhileAway + 50; })) << "playing goes on";

    board = std::make_unique<PseudoTerminal>();
    std::filesystem::create_symlink(board->Device(), name);
    arrived.clear();
    Collect(*board, [&] { return arrived.size() >= 20; });
    output->Stop();
    ASSERT_TRUE(output->WaitUntilFinished(20s));
    Collect(*board, [&] { return true; });
    const std::vector<std::uint8_t> written = port->Written();
    ASSERT_GE(written.size(), arrived.size());
    EXPECT_TRUE(std::equal(arrived.begin(), arrived.end(), written.end() - static_cast<std::ptrdiff_t>(arrived.size())))
        << "what the returned board receives is the tail of what was played";
    EXPECT_EQ(output->Failures().count, 1u);
    std::filesystem::remove_all(folder);
}

TEST(SerialWriter, AGoneDeviceIsTriedAgainOnlyOnceARetryPeriod)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ravelon-retry-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path name = folder / "ttyBOARD";
    // The writer's clock, moved by the test.
    RetryPacer::Clock::time_point now{};
    SerialWriter writer(name.string(), {.readyWait = 0ms, .retry = 500ms, .clock = [&now] { return now; }});
    EXPECT_EQ(writer.Open([] { return false; }), PortReady::Now) << "nothing to wait for";
    EXPECT_EQ(writer.Write(1), PortState::Unavailable);
    EXPECT_EQ(writer.LastError(), ENOENT);

    PseudoTerminal board;
    std::filesystem::create_symlink(board.Device(), name);
    now += 499ms;
    EXPECT_EQ(writer.Write(2), PortState::Unavailable) << "not tried again within the period, though the device is back";
    now += 1ms;
    EXPECT_EQ(writer.Write(3), PortState::Written);
    ASSERT_TRUE(board.AwaitArrival(20s));
    EXPECT_EQ(board.Take(), std::vector<std::uint8_t>{3});
    writer.Close();
    std::filesystem::remove_all(folder);
}

TEST(SerialWriter, ABoardThatStopsReadingNeverBlocksAWrite)
{
    PseudoTerminal board;
    SerialWriter writer(board.Device(), kNoWait);
    ASSERT_EQ(writer.Open([] { return false; }), PortReady::AfterWait);
    // Far more than the pseudo-terminal holds; a blocking write would hang here.
    std::vector<std::uint8_t> written;
    int skipped = 0;
    for (int i = 0; i < 100'000; ++i) {
        const auto value = static_cast<std::uint8_t>(i);
        const PortState state = writer.Write(value);
        ASSERT_NE(state, PortState::Unavailable);
        if (state == PortState::Written)
            written.push_back(value);
        else
            ++skipped;
    }
    EXPECT_GT(skipped, 0) << "a full line skips steps";
    std::vector<std::uint8_t> arrived;
    for (std::vector<std::uint8_t> more; !(more = board.Take()).empty() || board.AwaitArrival(100ms);)
        arrived.insert(arrived.end(), more.begin(), more.end());
    EXPECT_EQ(arrived, written);
    writer.Close();
}
