#pragma once
// Whole numbers as people type them in options and text files.

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

// A whole number from `least` to `most`, in plain decimal digits with an optional minus
// sign; nothing for anything else ("12ms", "1e3", " 5", "+5", "").
inline std::optional<int> ReadWholeNumber(std::string_view text, int least, int most)
{
    int value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < least || value > most)
        return std::nullopt;
    return value;
}
