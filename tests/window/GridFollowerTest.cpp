#include "window/GridFollower.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A follower on a clock the test moves.
struct FollowerAtTime {
    std::chrono::steady_clock::time_point now{1h};
    GridFollower follower{[this] { return now; }};
};

// `steps` more steps of a long pattern, the last of them `latest`.
GridFollower::Played Steps(int previous, std::uint32_t steps, std::chrono::milliseconds interval)
{
    return {previous, steps, previous + static_cast<int>(steps), 50'000'000, interval};
}

} // namespace

TEST(GridFollower, ShortStepsScrollAtMostThirtyTimesASecondAndLoseNoRow)
{
    FollowerAtTime clock;
    EXPECT_EQ(clock.follower.TopRowAfter(1, Steps(1, 16, 1ms)), 17);
    clock.now += 16ms;
    // Held back a frame: the grid stays, the red bar moves on in view.
    EXPECT_EQ(clock.follower.TopRowAfter(17, Steps(17, 16, 1ms)), std::nullopt);
    clock.now += 17ms;
    // The next scroll goes where both frames' steps would have put it.
    EXPECT_EQ(clock.follower.TopRowAfter(17, Steps(33, 16, 1ms)), 49);
}

TEST(GridFollower, StepsOfTwentyMillisecondsOrMoreFollowEveryCatchUp)
{
    FollowerAtTime clock;
    int top = 1;
    for (int step = 1; step < 10; ++step) {
        clock.now += 20ms;
        const auto following = clock.follower.TopRowAfter(top, Steps(step, 1, 20ms));
        ASSERT_TRUE(following.has_value()) << step;
        EXPECT_EQ(*following, step + 1);
        top = *following;
    }
}

TEST(GridFollower, TheLastCatchUpAndTheUsersScrollAreHonoured)
{
    FollowerAtTime clock;
    EXPECT_EQ(clock.follower.TopRowAfter(1, Steps(1, 16, 1ms)), 17);
    clock.now += 16ms;
    EXPECT_EQ(clock.follower.TopRowAfter(17, Steps(17, 16, 1ms)), std::nullopt);
    // Playing stops within the frame: the grid still lands where the steps left it.
    EXPECT_EQ(clock.follower.TopRowAfter(17, Steps(33, 4, 1ms), true), 37);

    clock.follower.Reset();
    clock.now += 1s;
    EXPECT_EQ(clock.follower.TopRowAfter(1, Steps(1, 16, 1ms)), 17);
    clock.now += 16ms;
    EXPECT_EQ(clock.follower.TopRowAfter(17, Steps(17, 16, 1ms)), std::nullopt);
    clock.now += 17ms;
    // The user scrolled to row 500 meanwhile: the grid goes on from there.
    EXPECT_EQ(clock.follower.TopRowAfter(500, Steps(33, 16, 1ms)), 516);
}

TEST(GridFollower, APassBeginningGoesBackToTheTopEvenWhenHeldBack)
{
    FollowerAtTime clock;
    const auto pass = [](int previous, std::uint32_t steps, int latest) { return GridFollower::Played{previous, steps, latest, 24, 1ms}; };
    EXPECT_EQ(clock.follower.TopRowAfter(1, pass(1, 16, 17)), 17);
    clock.now += 16ms;
    // Steps 18 to 24 and 1 to 9: held back, and then from the top.
    EXPECT_EQ(clock.follower.TopRowAfter(17, pass(17, 16, 9)), std::nullopt);
    clock.now += 17ms;
    EXPECT_EQ(clock.follower.TopRowAfter(17, pass(9, 16, 1)), 1);
}
