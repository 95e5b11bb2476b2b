#pragma once
// When the window may close. While the steps play, closing asks "Quit now?"
// first, and only once at a time.
//
// The question is never asked from inside the window system's own close: a
// toolkit may let every further close through unasked while one is under way.
// So Exit, Escape and their shortcut ask before they close; any other request
// (the title bar's close button) is turned down and asks from the event loop.
// While the question is up every request is turned down: only its answer closes.

#include <functional>

class CloseConfirmation {
public:
    enum class Verdict {
        Close,
        Refuse,
        // Refuse, and have AskFromEventLoop run once the event loop comes round.
        RefuseAndAskLater,
    };

    // `playing` tells whether a close must ask; `mayClose` asks "Quit now?" if it must
    // (true: close); `close` closes the window, which comes back through CloseRequested.
    CloseConfirmation(std::function<bool()> playing, std::function<bool()> mayClose, std::function<void()> close);

    // Exit, Escape: asks if it must, then closes.
    void RequestClose();
    // The window system asks to close the window.
    Verdict CloseRequested();
    // What a RefuseAndAskLater leaves to the event loop.
    void AskFromEventLoop();

private:
    std::function<bool()> playing_;
    std::function<bool()> mayClose_;
    std::function<void()> close_;
    // "Quit now?" is up or about to be, or its answer was Yes.
    bool asking_ = false;
    bool confirmed_ = false;
};
