#include "window/GridFollower.h"

#include "playback/GridFollowing.h"

#include <utility>

GridFollower::GridFollower(Clock now)
    : now_(std::move(now))
{
}

std::optional<int> GridFollower::TopRowAfter(int shownTopRow, const Played& played, bool last)
{
    // A scroll held back goes on from where it would have left the grid, unless the user
    // moved the grid since: then from where the user left it.
    const int from = held_ && held_->shownTop == shownTopRow ? held_->topRow : shownTopRow;
    const int following = FollowingTopRow(from, played.previousStep, played.stepsSince, played.latestStep, played.stepCount);
    if (following == shownTopRow) {
        held_.reset();
        return std::nullopt;
    }
    const auto now = now_();
    const bool everyCatchUp = played.interval >= kEveryCatchUpFrom;
    if (!last && !everyCatchUp && scrolledAt_ && now - *scrolledAt_ < kFollowFrame) {
        held_ = Held{following, shownTopRow};
        return std::nullopt;
    }
    held_.reset();
    scrolledAt_ = now;
    return following;
}
