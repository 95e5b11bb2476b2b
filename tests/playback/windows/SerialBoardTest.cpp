// The serial writer on Windows' own serial calls, against COM1 under Wine: there
// scripts/wine-session leads COM1 to a pseudo-terminal whose far end plays the board
// (scripts/wine-com-port), in the folder named by RAVELON_COM1_BOARD.
#include "playback/SerialWriter.h"
#include "support/Eventually.h"
#include "support/windows/Wine.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class SerialBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* board = std::getenv("RAVELON_COM1_BOARD");
        if (board == nullptr || *board == '\0') {
            if (UnderWine())
                FAIL() << "RAVELON_COM1_BOARD is not set: run the tests through scripts/wine-session";
            GTEST_SKIP() << "COM1 leads to no test board on this system";
        }
        folder_ = board;
    }

    Bytes Captured() const
    {
        std::ifstream in(folder_ / "captured.bin", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Asks the board's side to do something and waits until it has.
    void Ask(const char* request, const Bytes& content = {})
    {
        const std::filesystem::path file = folder_ / request;
        {
            std::ofstream out(folder_ / "request.tmp", std::ios::binary);
            out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        }
        std::filesystem::rename(folder_ / "request.tmp", file);
        EXPECT_TRUE(Eventually([&] { return !std::filesystem::exists(file); })) << request;
    }

    std::filesystem::path folder_;
};

} // namespace

TEST_F(SerialBoard, WaitsForTheReadyBytePlaysOneBytePerStepAndNoticesTheHangUp)
{
    const std::size_t before = Captured().size();
    // A wait far longer than any test: Open returns only because it heard the board.
    SerialWriter writer("COM1", SerialWriter::Timing{std::chrono::minutes(10), std::chrono::milliseconds(50)});
    std::atomic<bool> giveUp{false};
    auto opened = std::async(std::launch::async, [&] { return writer.Open([&giveUp] { return giveUp.load(); }); });
    // Once the line is open (the board's side then sees its settings), the board says it is ready.
    EXPECT_EQ(opened.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout) << "Open did not wait for the board";
    Ask("send", {'R'});
    const bool heard = opened.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    giveUp = true;
    ASSERT_TRUE(heard) << "the ready byte was not heard";
    EXPECT_EQ(opened.get(), PortReady::AfterWait);

    const Bytes steps{0x01, 0x80, 0xFF, 0x00, 0x5A};
    for (const std::uint8_t step : steps)
        EXPECT_EQ(writer.Write(step), PortState::Written);
    Bytes arrived;
    EXPECT_TRUE(Eventually([&] {
        arrived = Captured();
        return arrived.size() >= before + steps.size();
    }));
    EXPECT_EQ(Bytes(arrived.begin() + static_cast<std::ptrdiff_t>(before), arrived.end()), steps);

    // Unplugged: the steps are reported Unavailable, with the system's reason.
    Ask("hangup");
    EXPECT_TRUE(Eventually([&] { return writer.Write(0x01) == PortState::Unavailable; }));
    EXPECT_NE(writer.LastError(), 0);
    writer.Close();
}
