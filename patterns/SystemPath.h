#pragma once
// File names as the system names them, through std::filesystem's path in UTF-8, so that
// Windows' names survive the trip whatever the ANSI code page (see SystemFiles.h).

#include <filesystem>
#include <string>

// The name made absolute from the current folder, with "." and ".." taken out; as given
// where the system cannot say what it is absolute to.
std::filesystem::path AbsolutePath(const std::string& fileName);
// The path as a file name of the system: its bytes on POSIX systems, UTF-8 on Windows.
std::string SystemName(const std::filesystem::path& path);
