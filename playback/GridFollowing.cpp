#include "playback/GridFollowing.h"

#include <algorithm>
#include <limits>

int FollowingTopRow(int currentTopRow, int previousStep, std::uint32_t stepsSince, int latestStep, int stepCount)
{
    if (stepsSince == 0)
        return currentTopRow;
    // A pass began among the steps: after a start, or when the last step was played on the way.
    const bool passBegan = previousStep == 0 || std::int64_t{stepsSince} >= std::int64_t{stepCount} - previousStep;
    if (!passBegan)
        return static_cast<int>(std::min<std::int64_t>(std::int64_t{currentTopRow} + stepsSince, std::numeric_limits<int>::max()));
    return latestStep == stepCount ? 1 : latestStep;
}
