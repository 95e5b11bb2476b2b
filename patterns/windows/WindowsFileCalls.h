#pragma once
// File names as the wide file calls take them in this process (see WindowsPath.h).

#include <string>
#include <string_view>

// ExtendedLengthPath from the process's current folder.
std::wstring ForWindowsFileCalls(std::wstring_view name);
