#pragma once
// Whether the window has somewhere to show. Without a display Qt ends the program with
// an abort and advice that does not fit ("Reinstalling the application may fix this
// problem"), so the program looks first, and says it in one line of its own.

#include <QtGlobal>

#include <string>
#include <vector>

// The one line said when there is no display.
inline constexpr const char* kNoDisplay = "no display: set DISPLAY or WAYLAND_DISPLAY, or use --list-ports";

// Asked before the application object is made: is a display named at all?
bool DisplayAvailable();

// The line said when a display is named but cannot be reached, naming it.
std::string UnreachableDisplayText();

// Whether the display the environment names (WAYLAND_DISPLAY, DISPLAY) takes a
// connection: a display that does is not to blame when the toolkit cannot start.
bool NamedDisplayAnswers();

// Why the window could not be shown, once the toolkit has given up.
struct DisplayFailure {
    // The display as named: "DISPLAY=:0", or "WAYLAND_DISPLAY=wayland-0 or DISPLAY=:0";
    // "" where none is (a platform chosen that needs none).
    std::string named;
    bool answers = false;
    // What the toolkit said on the way, its own reason among it, in order.
    std::vector<std::string> toolkitSaid;
    // QT_QPA_PLATFORM, where the user chose a platform.
    std::string chosenPlatform;
};
// The one line said: the display is blamed only when it does not answer.
std::string DisplayFailureText(const DisplayFailure& failure);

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
