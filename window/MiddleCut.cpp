#include "window/MiddleCut.h"

#include <vector>

namespace {

constexpr const char* kEllipsis = "\u2026";

// Where each character starts: a UTF-8 continuation byte starts none.
std::vector<std::size_t> CharacterStarts(const std::string& text)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    }
    return starts;
}

// The first (kept + 1) / 2 characters, the ellipsis, and the last kept / 2.
std::string Kept(const std::string& text, const std::vector<std::size_t>& starts, std::size_t kept)
{
    const std::size_t front = (kept + 1) / 2;
    const std::size_t back = kept / 2;
    const std::size_t frontEnd = front < starts.size() ? starts[front] : text.size();
    const std::size_t backStart = back == 0 ? text.size() : starts[starts.size() - back];
    return text.substr(0, frontEnd) + kEllipsis + text.substr(backStart);
}

} // namespace

std::string CutInTheMiddle(const std::string& text, const std::function<bool(const std::string&)>& fits)
{
    if (fits(text))
        return text;
    const std::vector<std::size_t> starts = CharacterStarts(text);
    // The most characters that fit with the ellipsis, found by halving: fewer never make it wider.
    std::size_t fitting = 0;
    std::size_t tooMany = starts.size();
    while (tooMany - fitting > 1) {
        const std::size_t middle = fitting + (tooMany - fitting) / 2;
        if (fits(Kept(text, starts, middle)))
            fitting = middle;
        else
            tooMany = middle;
    }
    return Kept(text, starts, fitting);
}
