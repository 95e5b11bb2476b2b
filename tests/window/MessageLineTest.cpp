#include "window/MessageLine.h"

#include <gtest/gtest.h>

TEST(MessageLine, TheWindowGrowsByTheLineWhileItShowsAndKeepsTheHeightTheUserGaveIt)
{
    MessageLine line;
    int window = 313;
    const auto show = [&](bool shown, int textHeight) {
        const MessageLine::Change change = line.Show(shown, textHeight);
        window += change.heightAfter - change.heightBefore;
    };
    // Each step: what happens, then the window's height, the line's room and its box.
    struct Step {
        const char* what;
        bool shown;
        int textHeight;  // -1: the user makes the window taller by 50 instead
        int window, room, box;
    };
    const Step steps[] = {
        {"two lines of text", true, 26, 349, 36, 30},
        {"the user makes it taller", false, -1, 399, 36, 30},
        {"a longer message: three lines", true, 39, 412, 49, 43},
        {"the port works again", false, 0, 363, 0, 0},
        {"gone already: nothing changes", false, 0, 363, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.textHeight < 0)
            window += 50;
        else
            show(step.shown, step.textHeight);
        EXPECT_EQ(window, step.window);
        EXPECT_EQ(line.Height(), step.room);
        EXPECT_EQ(line.BoxHeight(), step.box);
        EXPECT_EQ(line.Shown(), step.room > 0);
        EXPECT_GE(line.BoxHeight(), step.room > 0 ? step.textHeight : 0) << "every word shows";
    }
}
