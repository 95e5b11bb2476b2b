#include "window/PortStatus.h"

#include "playback/PortAdvice.h"
#include "support/RecordingView.h"
#include "window/WindowTexts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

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
    EXPECT_EQ(view.portProblems.size(), 1u) << "the window's line stays through it, unchanged";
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

TEST(PortStatus, TheMessageLineComesWithTheFirstFailureAndGoesOnlyAfterThePortHasWorkedForThreeSeconds)
{
    RecordingView view;
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    PortStatus status(view, [&now] { return now; });
    const PortChoice lpt1{"LPT1", ParallelAddress{1}};
    status.Chosen(lpt1.address);
    status.RunStarted(lpt1, "/dev/parport0", "");
    std::uint32_t failures = 0;
    // A look at the port a tenth of a second on; a port that fails anew counts one more failure.
    int lastError = 0;
    const auto look = [&](PortState state, int failsAnew = 0) {
        now += std::chrono::milliseconds(100);
        if (failsAnew != 0) {
            ++failures;
            lastError = failsAnew;
        }
        status.Report(state, PortFailures{failures, lastError});
    };
    // How often the line came or went: each is a change of the window's height.
    const auto heightChanges = [&] {
        int changes = 0;
        bool shown = false;
        for (const std::string& problem : view.portProblems) {
            changes += shown != !problem.empty();
            shown = !problem.empty();
        }
        return changes;
    };

    look(PortState::Written);
    EXPECT_TRUE(view.portProblems.empty()) << "a port that works says nothing";
    // Fails and recovers every second for a minute: half a second failing, half working.
    for (int second = 0; second < 60; ++second) {
        look(PortState::Unavailable, EBUSY);
        for (int i = 0; i < 4; ++i)
            look(PortState::Unavailable);
        for (int i = 0; i < 5; ++i)
            look(PortState::Written);
    }
    EXPECT_EQ(heightChanges(), 1) << "the line came once and stayed";
    ASSERT_EQ(view.portProblems.size(), 1u);
    const std::string busy = view.portProblems[0];
    EXPECT_EQ(busy, "LPT1 (/dev/parport0): " + PortAdvice(ParallelAddress{1}, "/dev/parport0", EBUSY));
    EXPECT_EQ(view.portHint, std::string(kPortHint) + '\n' + busy) << "the hint has the reason whole while the line shows";

    // Another reason shows in place, in the same line.
    look(PortState::Unavailable, EACCES);
    ASSERT_EQ(view.portProblems.size(), 2u);
    EXPECT_NE(view.portProblems[1], busy);
    EXPECT_EQ(heightChanges(), 1);

    // Works from here on: the line goes once three seconds have passed, not before.
    for (int i = 0; i < 30; ++i)
        look(PortState::Written);
    EXPECT_EQ(view.portProblems.size(), 2u) << "2.9 s of working";
    look(PortState::Written);
    look(PortState::Written);
    EXPECT_EQ(view.portProblems.back(), "") << "3 s of working";
    EXPECT_EQ(view.portHint, kPortHint);
    EXPECT_EQ(heightChanges(), 2);
}

TEST(PortStatus, TheLineIsAboutOnePortAndGoesAtOnceWhenAnotherIsChosen)
{
    RecordingView view;
    PortStatus status(view);
    const PortChoice lpt1{"LPT1", ParallelAddress{1}};
    const PortChoice board{"ttyACM0 serial", SerialAddress{"/dev/ttyACM0"}};
    const auto failRun = [&](const PortChoice& port) {
        status.RunStarted(port, "/dev/x", "");
        status.Report(PortState::Unavailable, PortFailures{1, ENOENT});
    };
    // Each case: what happens after a run on LPT1 failed, and whether the line is still there.
    struct Case {
        const char* what;
        std::function<void()> then;
        bool lineStays;
    };
    const Case cases[] = {
        {"stopped, LPT1 still chosen", [&] { status.RunStopped(lpt1.address); }, true},
        {"stopped, then the same port chosen again", [&] { status.RunStopped(lpt1.address); status.Chosen(lpt1.address); }, true},
        {"stopped, then another port chosen", [&] { status.RunStopped(lpt1.address); status.Chosen(board.address); }, false},
        {"stopped with another port chosen meanwhile", [&] { status.RunStopped(board.address); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.portProblems.clear();
        status.Chosen(lpt1.address);
        failRun(lpt1);
        ASSERT_EQ(view.portProblems.size(), 1u);
        c.then();
        EXPECT_EQ(!view.portProblems.back().empty(), c.lineStays);
        if (!c.lineStays) {
            EXPECT_EQ(view.portHint.find('\n'), std::string::npos) << "nor does the hint keep the old port's reason";
        }
        status.Chosen(board.address);
    }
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

    // A new failure of the song, for another reason, is told and shown.
    status.ReportSound({2, true, "the sound device \"default\" stopped taking the song"});
    EXPECT_EQ(view.terminal.size(), 3u);
    EXPECT_NE(view.portProblems.back().find("stopped taking the song"), std::string::npos);
}
