#pragma once
// File names as the wide file calls take them in this process (see WindowsPath.h).

#include <optional>
#include <string>
#include <string_view>

// ExtendedLengthPath from the process's current folder.
std::wstring ForWindowsFileCalls(std::wstring_view name);
// A UTF-8 name as the wide file calls take it; nothing when the name is not valid
// UTF-8, with the reason left for GetLastError().
std::optional<std::wstring> WidenedFileName(const std::string& name);
