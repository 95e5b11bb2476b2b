#pragma once
// The program's UTF-8 text and Windows' UTF-16, back and forth.

#include <string>
#include <string_view>

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
