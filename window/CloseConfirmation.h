#pragma once
// When the window may close. While the steps play, or while edits are unsaved,
// closing asks first, and only once at a time.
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

    // `mustAsk` tells whether a close must ask; `mayClose` asks whatever it must (true:
    // close); `close` closes the window, which comes back through CloseRequested.
    CloseConfirmation(std::function<bool()> mustAsk, std::function<bool()> mayClose, std::function<void()> close);

    // Exit, Escape: asks if it must, then closes.
    void RequestClose();
    // The window system asks to close the window.
    Verdict CloseRequested();
    // What a RefuseAndAskLater leaves to the event loop.
    void AskFromEventLoop();

private:
    std::function<bool()> mustAsk_;
    std::function<bool()> mayClose_;
    std::function<void()> close_;
    // A question is up or about to be, or the answers let the window close.
    bool asking_ = false;
    bool confirmed_ = false;
};
