#pragma once
// What the window does when it is told to end rather than asked to close: a logout, a
// shutdown, a kill or a closed terminal. The recovery copy of unsaved steps is written
// first, on the window's thread; then the process ends as it was told.
//
// - SIGTERM, SIGHUP, SIGINT (EndSignals): the copy, then the end the signal asked for.
// - The desktop session's end, as its session manager announces it: the copy; where
//   the manager lets the program ask, the user hears of the unsaved changes and may
//   keep the session going.

#include "ui/EndSignals.h"

#include <QObject>

class TLightF;

class SessionEnd : public QObject {
public:
    explicit SessionEnd(TLightF& window);

private:
    EndSignals signals_;
};
