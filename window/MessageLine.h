#pragma once
// The message line under About and Exit that says why the lights stay dark: it shows
// while the port fails, with every word of the message, and goes once the port works.
// The window grows by the line's height while it shows and gives that height back
// after, so whatever height the user gave the window is kept above it. Sizes are at
// 96 dpi; a face scales them as it scales the layout.

class MessageLine {
public:
    // Across the window, a margin from each side of the layout's 337 pixels.
    static constexpr int kLeft = 8;
    static constexpr int kTextWidth = 337 - 2 * kLeft;

    struct Change {
        int heightBefore;  // the room the line took, 0 when it did not show
        int heightAfter;
    };
    // Shows a message whose text, wrapped to kTextWidth, is `textHeight` high, or takes
    // the line away when `shown` is false.
    Change Show(bool shown, int textHeight);

    bool Shown() const { return height_ > 0; }
    // The room the line takes at the window's foot: its box and a gap under it.
    int Height() const { return height_; }
    // The box the text lies in, from the top of that room.
    int BoxHeight() const { return height_ > 0 ? height_ - kGapBelow : 0; }

private:
    // Inside the box, a frame and a margin around the text; under it, room to breathe.
    static constexpr int kBoxPadding = 2;
    static constexpr int kGapBelow = 6;
    int height_ = 0;
};
