#include "window/CloseConfirmation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A window that closes through the confirmation as a toolkit's does: its close
// comes back as a close request, which it obeys only when told Close.
struct ClosingWindow {
    bool playing = false;
    bool answer = false;
    int asked = 0;
    bool closed = false;
    CloseConfirmation confirmation{[this] { return playing; },
                                   [this] {
                                       if (!playing)
                                           return true;
                                       ++asked;
                                       // A close from elsewhere while the question is up is turned down.
                                       EXPECT_EQ(confirmation.CloseRequested(), CloseConfirmation::Verdict::Refuse);
                                       return answer;
                                   },
                                   [this] { closed = confirmation.CloseRequested() == CloseConfirmation::Verdict::Close; }};
};

} // namespace

TEST(CloseConfirmation, OnlyAClosingWhilePlayingAsksAndOnlyYesCloses)
{
    struct Case {
        bool playing;
        bool answer;
        int asked;
        bool closed;
    };
    for (const Case& c : {Case{false, false, 0, true}, Case{true, false, 1, false}, Case{true, true, 1, true}}) {
        ClosingWindow exit;  // Exit, Escape and their shortcut
        exit.playing = c.playing;
        exit.answer = c.answer;
        exit.confirmation.RequestClose();
        EXPECT_EQ(exit.asked, c.asked) << c.playing << c.answer;
        EXPECT_EQ(exit.closed, c.closed) << c.playing << c.answer;

        ClosingWindow titleBar;  // the window system's close
        titleBar.playing = c.playing;
        titleBar.answer = c.answer;
        const auto verdict = titleBar.confirmation.CloseRequested();
        if (!c.playing) {
            EXPECT_EQ(verdict, CloseConfirmation::Verdict::Close);
            continue;
        }
        ASSERT_EQ(verdict, CloseConfirmation::Verdict::RefuseAndAskLater);
        EXPECT_EQ(titleBar.asked, 0) << "never asked from inside the system's close";
        // More requests before the event loop comes round ask nothing more.
        EXPECT_EQ(titleBar.confirmation.CloseRequested(), CloseConfirmation::Verdict::Refuse);
        titleBar.confirmation.RequestClose();
        EXPECT_EQ(titleBar.asked, 0);
        titleBar.confirmation.AskFromEventLoop();
        EXPECT_EQ(titleBar.asked, 1);
        EXPECT_EQ(titleBar.closed, c.answer);
    }
}

TEST(CloseConfirmation, AfterNoTheNextRequestAsksAgain)
{
    ClosingWindow window;
    window.playing = true;
    window.confirmation.RequestClose();
    ASSERT_EQ(window.confirmation.CloseRequested(), CloseConfirmation::Verdict::RefuseAndAskLater);
    window.confirmation.AskFromEventLoop();
    EXPECT_EQ(window.asked, 2);
    EXPECT_FALSE(window.closed);
    window.playing = false;
    EXPECT_EQ(window.confirmation.CloseRequested(), CloseConfirmation::Verdict::Close) << "stopped: closes unasked";
}
