#include "core/SystemError.h"
#include "playback/DisplayPacer.h"
#include "playback/GridFollowing.h"
#include "playback/PlayedStep.h"
#include "playback/PortFailures.h"
#include "playback/StepSchedule.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace std::chrono_literals;

TEST(StepSchedule, StepsFallDueOnAFixedGridAndALateWakeUpSkipsWhatItMissed)
{
    const StepSchedule schedule(1000ms, 10ms);
    EXPECT_EQ(schedule.Due(1), 1010ms);
    EXPECT_EQ(schedule.Due(100'000), 1000ms + 100'000 * 10ms) << "no drift however long it plays";
    struct Case { std::chrono::microseconds now; std::chrono::milliseconds next; };
    const Case cases[] = {
        {1000ms, 1010ms},         // just started
        {1009'999us, 1010ms},     // a hair early for step 1
        {1010ms, 1020ms},         // step 1 on time
        {1010'300us, 1020ms},     // step 1 a little late: step 2 keeps its time
        {1048ms, 1050ms},         // woke after a stall: steps 2 to 4 are skipped, step 5 keeps its time
        {1050ms, 1060ms},
    };
    for (const auto& [now, next] : cases)
        EXPECT_EQ(schedule.NextDueAfter(now), next) << now.count() << " us";
}

TEST(PlayedStep, PacksIntoOneWordAndBack)
{
    const PlayedStep cases[] = {
        {},
        {1, 0x81, PortState::Written, 1},
        {2'147'483'646, 0xFF, PortState::Unavailable, PlayedStep::kSerialMask},
        {24, 0x00, PortState::Unknown, 12345},
    };
    for (const PlayedStep& played : cases)
        EXPECT_EQ(PlayedStep::Unpack(played.Pack()), played) << played.step;
}

TEST(PlayedStep, CountsStepsAcrossTheSerialWrap)
{
    const PlayedStep before{5, 0, PortState::Written, PlayedStep::kSerialMask - 2};
    const PlayedStep after{9, 0, PortState::Written, 1};
    EXPECT_EQ(after.StepsSince(before), 4u);
    EXPECT_EQ(before.StepsSince(before), 0u);
}

TEST(PortFailures, PacksIntoOneWordAndBackWhateverTheCode)
{
    // Windows codes use all 32 bits; a device library's may be negative.
    const PortFailures cases[] = {{}, {1, ENOENT}, {0xFFFF'FFFFu, -1}, {7, static_cast<int>(0x8007'0005u)}};
    for (const PortFailures& failures : cases)
        EXPECT_EQ(PortFailures::Unpack(failures.Pack()), failures) << failures.count;
}

TEST(PortFailures, DescriptionNamesThePortItsDeviceAndTheReason)
{
    const std::string reason = "busy: another program or driver holds the port";
    EXPECT_EQ(DescribePortFailure("LPT1", "/dev/parport0", reason), "LPT1 (/dev/parport0): " + reason);
    EXPECT_EQ(DescribePortFailure("LPT2", "", reason), "LPT2: " + reason) << "a port the system takes by its own name";
    EXPECT_EQ(DescribePortFailure("LPT2", "LPT2", reason), "LPT2: " + reason);
}

TEST(DisplayPacer, WakesTheWindowAtMostOnceAFrameAndOnlyAfterItLooked)
{
    DisplayPacer pacer;
    EXPECT_TRUE(pacer.ShouldWake(100ms));
    EXPECT_FALSE(pacer.ShouldWake(101ms)) << "the window has not looked yet";
    pacer.Shown();
    EXPECT_FALSE(pacer.ShouldWake(110ms)) << "looked, but within the same frame";
    EXPECT_TRUE(pacer.ShouldWake(116ms));
    // A window that is busy elsewhere gets no more wake-ups however many frames go by...
    EXPECT_FALSE(pacer.ShouldWake(200ms));
    EXPECT_FALSE(pacer.ShouldWake(400ms));
    // ...and one as soon as it has looked.
    pacer.Shown();
    EXPECT_TRUE(pacer.ShouldWake(401ms));
    // Steps 20 ms apart each get theirs when the window keeps up.
    for (auto at = 421ms; at < 600ms; at += 20ms) {
        pacer.Shown();
        EXPECT_TRUE(pacer.ShouldWake(at)) << at.count();
    }
    // Without the frame rule (steps a frame or longer apart) only a window yet to look is spared.
    pacer.Shown();
    EXPECT_TRUE(pacer.ShouldWake(602ms, false));
    EXPECT_FALSE(pacer.ShouldWake(603ms, false));
}

TEST(GridFollowing, LandsWhereStepByStepScrollingWouldHaveLeftTheGrid)
{
    struct Case { int top; int previous; std::uint32_t since; int latest; int count; int expected; const char* what; };
    const Case cases[] = {
        {1, 0, 1, 1, 24, 1, "the first step of a run stays at the top"},
        {1, 0, 5, 5, 24, 5, "five steps after the start"},
        {1, 1, 1, 2, 24, 2, "one line down a step"},
        {7, 5, 3, 8, 24, 10, "from where the user scrolled, as many lines as steps"},
        {23, 23, 1, 24, 24, 1, "the last step goes back to the top"},
        {1, 24, 1, 1, 24, 1, "and the pass begins there"},
        {20, 20, 6, 2, 24, 2, "a pass began among the steps"},
        {3, 3, 48, 3, 24, 3, "whole passes went by"},
        {1, 1, 5, 1, 1, 1, "one step only: always the top"},
        {9, 9, 0, 9, 24, 9, "nothing new: nothing moves"},
        {2'147'000'000, 3, 1'000'000, 1'000'003, 2'147'483'646, 2'147'483'647, "no overflow past the last row"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FollowingTopRow(c.top, c.previous, c.since, c.latest, c.count), c.expected) << c.what;
}
