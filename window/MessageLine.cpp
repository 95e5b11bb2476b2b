/*
 * Keeps the message line's height steady while it shows, and shortens texts to the room it has.
 * Show fixes the room at the first message and Hide clears it; both return the heights before and
 * after, so the caller can resize the window by the difference. CutToFit knows nothing of that
 * state and relies on the caller's own measuring.
 */
#include "window/MessageLine.h"

#include <algorithm>
#include <optional>
#include <vector>

MessageLine::Change MessageLine::Show(int textHeight, int mostHeight)
{
    const int before = height_;
    if (height_ == 0) {
        textRoom_ = std::min(textHeight, mostHeight);
        // A text 30 high under a limit of 39 takes 30 + 2 * 2 + 6 = 40.
        height_ = textRoom_ + 2 * kBoxPadding + kGapBelow;
    }
    return {before, height_};
}

MessageLine::Change MessageLine::Hide()
{
    const int before = height_;
    height_ = 0;
    textRoom_ = 0;
    return {before, 0};
}

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

bool StartsCharacter(char byte)
{
    // UTF-8 continuation bytes have 10 as their top two bits; any other byte begins a character.
    return (static_cast<unsigned char>(byte) & 0xC0u) != 0x80u;
}

// The longest of `ends` (ascending) whose cut fits, by halving: a shorter start of a
// text never wraps to more lines than a longer one.
std::optional<std::size_t> LongestFitting(std::string_view text, const std::vector<std::size_t>& ends,
                                          const std::function<bool(const std::string&)>& fits)
{
    std::optional<std::size_t> best;
    std::size_t low = 0;
    std::size_t high = ends.size();
    // Cuts before low are known to fit and those from high on not to, so best ends as the longest
    // fitting one.
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (fits(std::string(text.substr(0, ends[middle])) + std::string(kEllipsis))) {
            best = ends[middle];
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return best;
}

} // namespace

std::string CutToFit(std::string_view text, const std::function<bool(const std::string& shown)>& fits)
{
    if (fits(std::string(text)))
        return std::string(text);
    std::vector<std::size_t> wordEnds;
    std::vector<std::size_t> characterEnds;
    for (std::size_t i = 1; i < text.size(); ++i) {
        // Only the first space after a word counts, so a run of spaces offers one cut and none
        // follows a space.
        if (text[i] == ' ' && text[i - 1] != ' ')
            wordEnds.push_back(i);
        if (StartsCharacter(text[i]))
            characterEnds.push_back(i);
    }
    if (const auto end = LongestFitting(text, wordEnds, fits))
        return std::string(text.substr(0, *end)) + std::string(kEllipsis);
    const auto end = LongestFitting(text, characterEnds, fits);
    // Where not even one character fits, the ellipsis is returned alone, whether or not it fits
    // itself.
    return std::string(text.substr(0, end.value_or(0))) + std::string(kEllipsis);
}
