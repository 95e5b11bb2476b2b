#pragma once
// Where the grid's top step row goes when the window catches up with playback.
// Played one step at a time, the grid goes back to the top after the last step
// and otherwise scrolls one row down for every step after the first, so after
// step s its top row is s (step 1 and the last step: the top). Caught up after
// several steps at once, it lands where those steps would have left it: the
// place given by the step just played if a pass began among them, otherwise
// as many rows further down as steps were played, from wherever the user left it.
//
// The grid clamps the result to its own scroll range.

#include <cstdint>

int FollowingTopRow(int currentTopRow, int previousStep, std::uint32_t stepsSince, int latestStep, int stepCount);
