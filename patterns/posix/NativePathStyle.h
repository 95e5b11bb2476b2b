/*
 * Fixes the path style at compile time for POSIX builds.
 */
#pragma once

#include "patterns/PathStyle.h"

inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
