#include "window/PortStatus.h"

#include "playback/PortAdvice.h"
#include "support/RecordingView.h"
#include "window/WindowTexts.h"

#include <gtest/gtest.h>

TEST(PortStatus, APortThatKeepsFailingForOneReasonIsToldOnTheTerminalOnceAMinute)
{
    RecordingView view;
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    PortStatus status(view, [&now] { return now; });
    status.RunStarted({"E1.31 10.0.0.9 u1", NetworkAddress{NetworkProtocol::E131, "10.0.0.9", 0, 1, 1, 255, 40}}, "10.0.0.9:5568", "");
    // Each step: a second passes, then the port fails anew (or works again); how many lines the terminal has after it.
    std::uint32_t failures = 0;
    const auto fail = [&](int error) { status.Report(PortState::Unavailable, PortFailures{++failures, error}); };
    const auto work = [&] { status.Report(PortState::Written, PortFailures{failures, 0}); };
    fail(111);
    ASSERT_EQ(view.terminal.size(), 1u);
    for (int second = 1; second < 60; ++second) {
        now += std::chrono::seconds(1);
        work();
        fail(111);
    }
    EXPECT_EQ(view.terminal.size(), 1u) << "the same reason within the minute";
    EXPECT_EQ(view.portProblems.size(), 119u) << "the window still shows each failure as it comes and goes";
    fail(113);
    EXPECT_EQ(view.terminal.size(), 2u) << "another reason is told at once";
    now += std::chrono::seconds(1);
    fail(111);
    EXPECT_EQ(view.terminal.size(), 3u) << "back to the first reason: another reason came between";
    now += PortStatus::kRetellAfter;
    fail(111);
    EXPECT_EQ(view.terminal.size(), 4u) << "a minute on, the same reason is told again";
}

TEST(PortStatus, ANameFromOutsideCannotSteerTheTerminal)
{
    RecordingView view;
    PortStatus status(view);
    const NetworkAddress odd{NetworkProtocol::E131, "host\x1b[2J", 0, 1, 1, 255, 40};
    status.RunStarted({"E1.31 host\x1b[2J u1", odd}, "host\x1b[2J:5568", "");
    status.Report(PortState::Unavailable, PortFailures{1, 111});
    ASSERT_EQ(view.terminal.size(), 1u);
    EXPECT_EQ(view.terminal[0].find('\x1b'), std::string::npos) << view.terminal[0];
    EXPECT_NE(view.terminal[0].find("host\\x1b[2J"), std::string::npos) << view.terminal[0];
    EXPECT_EQ(view.portProblems.back(), view.terminal[0].substr(9)) << "the window shows the same words";
}

TEST(PortStatus, ASongThatCannotBeHeardIsShownUnderThePortsFailureUntilItPlaysAgain)
{
    RecordingView view;
    PortStatus status(view);
    status.RunStarted({"LPT1", ParallelAddress{1}}, "/dev/parport0", "");
    const std::string soundDown = SoundFailureText("the sound device \"default\" cannot be opened: Device or resource busy");
    status.ReportSound({1, true, "the sound device \"default\" cannot be opened: Device or resource busy"});
    ASSERT_EQ(view.terminal.size(), 1u);
    EXPECT_EQ(view.terminal[0], "ravelon: " + soundDown);
    EXPECT_EQ(view.portProblems.back(), soundDown);
    // Still down at the next looks: nothing more is said.
    status.ReportSound({1, true, "the sound device \"default\" cannot be opened: Device or resource busy"});
    EXPECT_EQ(view.terminal.size(), 1u);

    // The port fails as well: both show, the port's first.
    status.Report(PortState::Unavailable, PortFailures{1, 16});
    const std::string both = view.portProblems.back();
    EXPECT_EQ(both.find("LPT1"), 0u) << both;
    EXPECT_NE(both.find("\n" + soundDown), std::string::npos) << both;

    // The song plays again: its line goes, the port's stays.
    status.ReportSound({1, false, "the sound device \"default\" cannot be opened: Device or resource busy"});
    EXPECT_EQ(view.portProblems.back().find("No sound"), std::string::npos);
    EXPECT_EQ(view.portProblems.back().find("LPT1"), 0u);
    status.Report(PortState::Written, PortFailures{1, 16});
    EXPECT_EQ(view.portProblems.back(), "");

    // A new failure of the song, for another reason, is told and shown.
    status.ReportSound({2, true, "the sound device \"default\" stopped taking the song"});
    EXPECT_EQ(view.terminal.size(), 3u);
    EXPECT_NE(view.portProblems.back().find("stopped taking the song"), std::string::npos);
}
