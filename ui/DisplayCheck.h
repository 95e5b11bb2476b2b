#pragma once
// Whether the window has somewhere to show. Asked before the application object is
// made: without a display Qt ends the program with an abort and advice that does not
// fit ("Reinstalling the application may fix this problem").

// The one line said when there is no display.
inline constexpr const char* kNoDisplay = "no display: set DISPLAY or WAYLAND_DISPLAY, or use --list-ports";

bool DisplayAvailable();
