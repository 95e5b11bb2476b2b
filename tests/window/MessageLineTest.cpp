#include "window/MessageLine.h"

#include <gtest/gtest.h>

#include <string>

TEST(MessageLine, TheFirstMessageSetsTheHeightWhichHoldsUntilTheLineGoes)
{
    MessageLine line;
    int window = 313;
    int heightChanges = 0;
    const auto apply = [&](const MessageLine::Change& change) {
        window += change.heightAfter - change.heightBefore;
        heightChanges += change.heightAfter != change.heightBefore;
    };
    // Each step: what happens (a text this high, or the line hidden, or the user making
    // the window taller by 50), then the window's height, the line's room and its box, and
    // whether that text fits the box whole.
    constexpr int kMost = 39;  // three lines
    constexpr int kHide = -1;
    constexpr int kUserGrows = -2;
    struct Step {
        const char* what;
        int textHeight;
        int window, room, box;
        bool fits;
    };
    const Step steps[] = {
        {"two lines of text", 26, 349, 36, 30, true},
        {"the user makes it taller", kUserGrows, 399, 36, 30, true},
        {"a shorter reason takes the same room", 13, 399, 36, 30, true},
        {"a longer one too: it is cut", 39, 399, 36, 30, false},
        {"the port works again", kHide, 363, 0, 0, false},
        {"gone already: nothing changes", kHide, 363, 0, 0, false},
        {"a longer reason, as the line comes anew", 39, 412, 49, 43, true},
        {"gone", kHide, 363, 0, 0, false},
        {"five lines are cut to three", 65, 412, 49, 43, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.textHeight == kUserGrows)
            window += 50;
        else if (step.textHeight == kHide)
            apply(line.Hide());
        else
            apply(line.Show(step.textHeight, kMost));
        EXPECT_EQ(window, step.window);
        EXPECT_EQ(line.Height(), step.room);
        EXPECT_EQ(line.BoxHeight(), step.box);
        EXPECT_EQ(line.Shown(), step.room > 0);
        if (step.textHeight > 0) {
            EXPECT_EQ(line.Fits(step.textHeight), step.fits);
        }
    }
    EXPECT_EQ(heightChanges, 5) << "three times in, twice out; never for another reason while shown";
}

TEST(MessageLine, ATextTooLongIsCutAfterAWholeWord)
{
    // A face that measures a text by its bytes: it fits when it has at most `most`.
    const auto fitsIn = [](std::size_t most) { return [most](const std::string& shown) { return shown.size() <= most; }; };
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        std::string text;
        std::size_t most;
        std::string shown;
    };
    const Case cases[] = {
        {"fits whole", 10, "fits whole"},
        {"the ppdev module is not loaded", 20, "the ppdev module" + ellipsis},
        {"the ppdev module is not loaded", 19, "the ppdev module" + ellipsis},
        {"the ppdev module is not loaded", 18, "the ppdev" + ellipsis},
        {"two  spaces", 8, "two" + ellipsis},
        // No word fits: cut within it, never inside a character.
        {"/dev/\xC3\xA9\xC3\xA9\xC3\xA9", 9, "/dev/" + ellipsis},
        {"/dev/\xC3\xA9\xC3\xA9\xC3\xA9", 10, "/dev/\xC3\xA9" + ellipsis},
        {"nothing", 2, ellipsis},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutToFit(c.text, fitsIn(c.most)), c.shown) << c.text << " in " << c.most;
}
