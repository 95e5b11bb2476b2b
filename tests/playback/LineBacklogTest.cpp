#include "playback/LineBacklog.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace {

// One step: at `at` since the start, the line is stalled or not; whether the step goes.
struct Step {
    std::chrono::microseconds at;
    bool stalled;
    bool sent;
};

} // namespace

TEST(LineBacklog, StepsAreSkippedOnlyOnceTheLineHasBeenStalledAtEveryStepForTheBound)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a line that drains between steps is never held back, however long it plays",
         {{0ms, false, true}, {1ms, false, true}, {2ms, true, true}, {3ms, false, true}, {4ms, true, true}, {5ms, false, true},
          {6ms, true, true}, {7ms, false, true}}},
        // A USB board may still have the last step's buffer in flight at the next: stalled
        // at a step now and then is a line that keeps up.
        {"a board that stops taking bytes at 1 ms a step gets four steps more, then none until it drains",
         {{0ms, true, true}, {1ms, true, true}, {2ms, true, true}, {3ms, true, true}, {4ms, true, false}, {5ms, true, false},
          {6ms, false, true}, {7ms, true, true}}},
        {"at slow steps a stopped board is caught at its second step",
         {{0ms, true, true}, {100ms, true, false}, {200ms, true, false}, {300ms, false, true}}},
        {"a stall broken by one step that saw bytes go out starts over",
         {{0ms, true, true}, {3ms, true, true}, {3500us, false, true}, {4ms, true, true}, {7ms, true, true}, {8ms, true, false}}},
    };
    for (const Case& c : cases) {
        LineBacklog backlog(4ms);
        const LineBacklog::Clock::time_point start{};
        for (const Step& step : c.steps)
            EXPECT_EQ(backlog.MaySend(step.stalled, start + step.at), step.sent) << c.what << ", at " << step.at.count() << " us";
    }
}
