// A name too long for the closed port list, cut in the middle: measured here in
// characters, as a face measures in pixels.

#include "window/MiddleCut.h"

#include <gtest/gtest.h>

namespace {

// Fits in `width` characters, "…" counting as one.
std::function<bool(const std::string&)> Characters(std::size_t width)
{
    return [width](const std::string& text) {
        std::size_t characters = 0;
        for (const char c : text)
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return characters <= width;
    };
}

TEST(MiddleCut, KeepsTheStartAndTheEndOfWhatDoesNotFit)
{
    struct Case {
        std::string text;
        std::size_t width;
        std::string shown;
    };
    const Case cases[] = {
        {"E1.31 10.0.0.9 u1", 17, "E1.31 10.0.0.9 u1"},
        {"E1.31 stage-lights.example.org u12", 17, "E1.31 st\u2026.org u12"},
        {"E1.31 stage-lights.example.org u12", 2, "E\u2026"},
        {"E1.31 stage-lights.example.org u12", 0, "\u2026"},
        // A character of several bytes is kept whole or left out whole.
        {"Art-Net b\u00fchne-\u00fcber-alles.local u0", 12, "Art-Ne\u2026al u0"},
        {"\u00fc\u00fc\u00fc\u00fc\u00fc\u00fc", 4, "\u00fc\u00fc\u2026\u00fc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutInTheMiddle(c.text, Characters(c.width)), c.shown) << c.text << " in " << c.width;
}

} // namespace
