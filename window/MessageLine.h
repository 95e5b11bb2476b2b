#pragma once
// The message line under About and Exit that says why the lights stay dark. It holds
// still: the first message shown sets its height (up to kMostLines lines), and while it
// shows, every later message takes that same room, cut to fit where it is longer (the
// port list's hint has it whole). The window grows by the line's height while it shows
// and gives that height back after, so whatever height the user gave the window is kept
// above it. Sizes are at 96 dpi; a face scales them as it scales the layout, and
// measures texts in its own font.

#include <functional>
#include <string>
#include <string_view>

class MessageLine {
public:
    // Across the window, a margin from each side of the layout's 337 pixels.
    static constexpr int kLeft = 8;
    static constexpr int kTextWidth = 337 - 2 * kLeft;
    // The most lines the line grows to; a longer message is cut.
    static constexpr int kMostLines = 3;

    struct Change {
        int heightBefore;  // the room the line took, 0 when it did not show
        int heightAfter;
    };
    // Shows a message whose text, wrapped to kTextWidth, is `textHeight` high; `mostHeight`
    // is the height of kMostLines lines, measured the same way. Only the first message
    // after the line was hidden sets its height.
    Change Show(int textHeight, int mostHeight);
    Change Hide();

    bool Shown() const { return height_ > 0; }
    // Whether a text this high fits the line as it shows now; one that does not is cut (CutToFit).
    bool Fits(int textHeight) const { return textHeight <= textRoom_; }
    // The room the line takes at the window's foot: its box and a gap under it.
    int Height() const { return height_; }
    // The box the text lies in, from the top of that room.
    int BoxHeight() const { return height_ > 0 ? height_ - kGapBelow : 0; }

private:
    // Inside the box, a frame and a margin around the text; under it, room to breathe.
    static constexpr int kBoxPadding = 2;
    static constexpr int kGapBelow = 6;
    int textRoom_ = 0;
    int height_ = 0;
};

// The longest start of `text` that `fits`, cut after a whole word where one fits (within
// a word otherwise, never inside a UTF-8 character) and ended with "…"; `text` itself
// where it fits whole.
std::string CutToFit(std::string_view text, const std::function<bool(const std::string& shown)>& fits);
