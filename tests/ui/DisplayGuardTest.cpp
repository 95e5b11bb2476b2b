/*
 * Checks the wording of the message that DisplayFailureText makes from a DisplayFailure, with no
 * program started and no display needed. Each case pairs one failure with the whole text expected,
 * so a change of wording there has to be repeated in this table.
 */
#include "ui/DisplayCheck.h"

#include <gtest/gtest.h>

TEST(DisplayGuard, TheDisplayIsBlamedOnlyWhenItDoesNotAnswer)
{
    const std::vector<std::string> said = {"qt.qpa.plugin: Could not find the Qt platform plugin \"bogus\" in \"\"",
                                           "This application failed to start because no Qt platform plugin could be initialized."};
    struct Case {
        DisplayFailure failure;
        std::string text;
    };
    // The flag picks the message. When false, the display is blamed and Qt's lines and the
    // platform name are left out, even where the case gives them. When true, Qt's lines are joined
    // by a space, empty ones skipped, so {"", "no plugin"} reads "no plugin".
    const Case cases[] = {
        {{"DISPLAY=:97", false, said, ""}, "no display: DISPLAY=:97 cannot be reached; set DISPLAY or WAYLAND_DISPLAY, or use --list-ports"},
        {{"WAYLAND_DISPLAY=w-1 or DISPLAY=:97", false, {}, "wayland"},
         "no display: WAYLAND_DISPLAY=w-1 or DISPLAY=:97 cannot be reached; set DISPLAY or WAYLAND_DISPLAY, or use --list-ports"},
        {{"DISPLAY=:83", true, said, "bogus"},
         "the display DISPLAY=:83 answers, but Qt could not start on it: qt.qpa.plugin: Could not find the Qt platform plugin \"bogus\" in \"\". "
         "This application failed to start because no Qt platform plugin could be initialized.; QT_QPA_PLATFORM=bogus chooses Qt's platform: "
         "unset it, or name one that is installed"},
        {{"DISPLAY=:83", true, {"", "no plugin"}, ""},
         "the display DISPLAY=:83 answers, but Qt could not start on it: no plugin; Qt's platform plugins may be missing (Debian: install qt6-qpa-plugins)"},
        {{"", true, {"no plugin"}, "bogus"}, "Qt could not start: no plugin; QT_QPA_PLATFORM=bogus chooses Qt's platform: unset it, or name one that is installed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayFailureText(c.failure), c.text) << c.failure.named;
}
