#pragma once
// Windows file names past the old length limit. Windows 7 (and later systems unless
// both a manifest and a system setting allow more) refuses a path of MAX_PATH (260)
// characters or more in its file calls, unless the path is written in the extended
// form "\\?\C:\folder\file" or "\\?\UNC\server\share\file". The system takes that form
// as it stands: it reads no "/" as a folder end, resolves no "." or "..", completes no
// relative name and trims no trailing dot or space. So the conversion does all that.
//
// The conversion is pure, the process's current folder an argument, so it is tested
// on every system; windows/WindowsFileCalls.h applies it to the process's own folder.

#include <cstddef>
#include <string>
#include <string_view>

// MAX_PATH: the longest path the old file calls take is one character shorter.
inline constexpr std::size_t kLegacyPathLimit = 260;

// `name` as the wide file calls should get it. Unchanged when its full path is short
// enough for the old calls, when it is in the extended or device form already
// ("\\?\", "\\.\"), or when its file name is a DOS device name ("NUL", "LPT1.r", ...),
// which the extended form would make an ordinary file that Explorer cannot remove.
// Otherwise the extended form of its full path, completed from `currentFolder` (an
// absolute path) as the system would; a name relative to another drive's current
// folder ("D:song.r") is taken from that drive's root, as the system does when the
// process has never been in that drive.
std::wstring ExtendedLengthPath(std::wstring_view name, std::wstring_view currentFolder);
