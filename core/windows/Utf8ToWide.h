#pragma once
// The program's UTF-8 text as Windows' wide calls take it.

#include <optional>
#include <string>
#include <string_view>

// Nothing when `text` is not valid UTF-8 or too long for the system, with the reason
// left for GetLastError().
std::optional<std::wstring> Utf8ToWide(std::string_view text);
