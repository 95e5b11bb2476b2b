// The Windows port writer against a real device name. Under Wine, scripts/wine-session
// maps "LPT1" to a FIFO that a Linux reader drains into a file, and names that file in
// RAVELON_LPT1_CAPTURE, so every byte written to the port is checked, in order.
#include "core/PinnedSteps.h"
#include "core/StepTable.h"
#include "playback/OutputThread.h"
#include "playback/SystemPortWriter.h"
#include "playback/windows/WinPortWriter.h"
#include "support/Eventually.h"
#include "support/windows/Wine.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

// What reached the port so far, as the reader on the other side of LPT1 saw it.
class PortCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* capture = std::getenv("RAVELON_LPT1_CAPTURE");
        if (capture == nullptr || *capture == '\0') {
            // Under Wine the mapping is what this test is about: missing, it is a broken set-up.
            if (UnderWine())
                FAIL() << "RAVELON_LPT1_CAPTURE is not set: run the tests through scripts/wine-session";
            GTEST_SKIP() << "LPT1 leads to no capture on this system";
        }
        file_ = capture;
        before_ = Captured().size();
    }

    Bytes Captured() const
    {
        std::ifstream in(file_, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // What arrives after the test began, once `count` bytes have (the reader may lag behind the writes).
    Bytes Arrived(std::size_t count) const
    {
        Bytes all;
        const bool complete = Eventually([&] {
            all = Captured();
            return all.size() >= before_ + count;
        });
        EXPECT_TRUE(complete) << "only " << all.size() - before_ << " of " << count << " bytes arrived";
        return Bytes(all.begin() + static_cast<std::ptrdiff_t>(std::min(before_, all.size())), all.end());
    }

private:
    std::string file_;
    std::size_t before_ = 0;
};

} // namespace

TEST_F(PortCapture, EveryByteWrittenToThePortArrivesInOrder)
{
    WinPortWriter port(ParallelAddress{1});
    Bytes sent;
    for (int value = 0; value < 256; ++value) {
        sent.push_back(static_cast<std::uint8_t>(value));
        ASSERT_EQ(port.Write(static_cast<std::uint8_t>(value)), PortState::Written) << value;
    }
    sent.push_back(0x81);
    ASSERT_EQ(port.Write(0x81), PortState::Written);
    EXPECT_EQ(Arrived(sent.size()), sent);
}

TEST_F(PortCapture, APortThatIsNotThereIsSkipped)
{
    // No LPT3 in the prefix (nor on most machines).
    WinPortWriter port(ParallelAddress{3});
    EXPECT_EQ(port.Write(0x81), PortState::Unavailable);
    EXPECT_EQ(MakeSystemPortWriter(ParallelAddress{3}, E131Source{})->Write(0x18), PortState::Unavailable);
}

TEST_F(PortCapture, TheOutputThreadPlaysToThePortOnTheSystemTimer)
{
    StepTable table(4);
    const Bytes steps = {0x01, 0x80, 0x81};
    for (int s = 1; s <= 3; ++s)
        table.ByteToStep(steps[static_cast<std::size_t>(s - 1)], s);
    auto pinned = std::make_unique<PinnedSteps>(table);
    auto output = std::make_unique<OutputThread>(
        OutputThread::Setup{pinned->Bytes(), MakeSystemPortWriter(ParallelAddress{1}, E131Source{}), MakeSystemStepTimer(), 1ms, {}});
    ASSERT_TRUE(Eventually([&] { return output->StepsPlayed() >= 20; }));
    output->Stop();
    ASSERT_TRUE(output->WaitUntilFinished(std::chrono::seconds(20)));
    pinned.reset();
    EXPECT_EQ(output->LastPlayed().port, PortState::Written);

    const Bytes arrived = Arrived(output->StepsPlayed());
    ASSERT_EQ(arrived.size(), output->StepsPlayed()) << "one byte a step, and none after the stop";
    for (std::size_t i = 0; i < arrived.size(); ++i)
        ASSERT_EQ(arrived[i], steps[i % 3]) << "step " << i + 1;
}
