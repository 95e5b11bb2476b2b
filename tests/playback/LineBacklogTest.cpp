#include "playback/LineBacklog.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace {

// One step: at `at` since the start the driver holds `before`; whether the step goes, and
// what the driver holds right after it went.
struct Step {
    std::chrono::microseconds at;
    int before;
    bool sent;
    int after = 0;
};

} // namespace

TEST(LineBacklog, StepsAreSkippedOnlyOnceNothingHasGoneOutForTheBound)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // A USB CDC board's driver counts whole buffers of 1280: one byte in flight reads as 1280.
    const Case cases[] = {
        {"a UART that drains between steps is never held back",
         {{0ms, 0, true, 1}, {1ms, 0, true, 1}, {2ms, 0, true, 1}, {3ms, 0, true, 1}, {4ms, 0, true, 1}, {5ms, 0, true, 1}}},
        {"a USB board with the last step's buffer still in flight at each step keeps up: one goes out between samples",
         {{0ms, 0, true, 1280}, {1ms, 1280, true, 2560}, {2ms, 1280, true, 2560}, {3ms, 1280, true, 2560},
          {4ms, 1280, true, 2560}, {5ms, 1280, true, 2560}, {6ms, 1280, true, 2560}}},
        {"a USB board that stops taking buffers gets 4 ms more, then nothing until one goes out",
         {{0ms, 0, true, 1280}, {1ms, 1280, true, 2560}, {2ms, 2560, true, 3840}, {3ms, 3840, true, 5120},
          {4ms, 5120, true, 6400}, {5ms, 6400, false}, {6ms, 6400, false}, {7ms, 5120, true, 6400}}},
        {"at slow steps a stopped UART is caught at its second step",
         {{0ms, 0, true, 1}, {100ms, 1, true, 2}, {200ms, 2, false}, {300ms, 2, false}, {400ms, 0, true, 1}}},
        {"a count that cannot be asked holds nothing back", {{0ms, -1, true, -1}, {5ms, -1, true, -1}, {10ms, -1, true, -1}}},
    };
    for (const Case& c : cases) {
        LineBacklog backlog(4ms);
        const LineBacklog::Clock::time_point start{};
        for (const Step& step : c.steps) {
            const bool sent = backlog.MaySend(step.before, start + step.at);
            EXPECT_EQ(sent, step.sent) << c.what << ", at " << step.at.count() << " us";
            if (sent)
                backlog.Sent(step.after);
        }
    }
}

TEST(LineBacklog, ALineOpenedAgainStartsWithNoBacklog)
{
    LineBacklog backlog(4ms);
    const LineBacklog::Clock::time_point start{};
    backlog.Sent(1280);
    ASSERT_TRUE(backlog.MaySend(1280, start));
    ASSERT_FALSE(backlog.MaySend(1280, start + 4ms));
    backlog.Opened();
    // The new line's first buffer in flight is no stall of the old one's.
    EXPECT_TRUE(backlog.MaySend(1280, start + 5ms));
}
