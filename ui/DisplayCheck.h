#pragma once
// Whether the window has somewhere to show. Without a display Qt ends the program with
// an abort and advice that does not fit ("Reinstalling the application may fix this
// problem"), so the program looks first, and says it in one line of its own.

#include <QtGlobal>

#include <string>

// The one line said when there is no display.
inline constexpr const char* kNoDisplay = "no display: set DISPLAY or WAYLAND_DISPLAY, or use --list-ports";

// Asked before the application object is made: is a display named at all?
bool DisplayAvailable();

// The line said when a display is named but cannot be reached, naming it.
std::string UnreachableDisplayText();

// Covers the making of the application object, where a display that is named but cannot
// be reached (a stale DISPLAY in an ssh session, a closed Xvfb) is found only by Qt, which
// then aborts. While it lives, Qt's fatal "no platform plugin could be initialized" ends
// the program with UnreachableDisplayText() and exit code 1 instead, and the warnings
// Qt prints on the way there are held back; Release() (or the end of the guard) hands
// any held warnings to the handler that was there before, so a display that works
// loses none.
class UnreachableDisplayGuard {
public:
    UnreachableDisplayGuard();
    ~UnreachableDisplayGuard() { Release(); }
    UnreachableDisplayGuard(const UnreachableDisplayGuard&) = delete;
    UnreachableDisplayGuard& operator=(const UnreachableDisplayGuard&) = delete;

    void Release();

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    bool active_ = false;
};
