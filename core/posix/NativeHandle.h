#pragma once
// What a handle of the system is on POSIX systems: a file descriptor.

using NativeHandle = int;
inline constexpr NativeHandle kNoHandle = -1;
