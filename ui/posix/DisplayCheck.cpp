#include "ui/DisplayCheck.h"

#include <QByteArray>
#include <QtGlobal>

bool DisplayAvailable()
{
    // A platform of the user's choosing that draws elsewhere (offscreen, vnc, a frame
    // buffer) needs no display server.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.contains("xcb") && !platform.contains("wayland"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
