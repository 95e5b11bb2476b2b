#pragma once
// A song's file name as Windows' wide calls take it. The program's names are UTF-8.

#include <optional>
#include <string>

// The whole path of `name` (a relative name is taken from the current folder), or
// nothing when `name` is not valid UTF-8.
std::optional<std::wstring> WideFileName(const std::string& name);
