#pragma once
// Which characters end a folder in a path: "/" on POSIX systems; "\", "/" and
// the drive's ":" on Windows.

enum class PathStyle { Posix, Windows };
