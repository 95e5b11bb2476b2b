#pragma once
// How far from the song's start step 1 may be placed, either way, wherever an offset is
// given: a day, further than any song and far inside an int of milliseconds.

inline constexpr int kLargestSongOffset = 24 * 60 * 60 * 1000;
