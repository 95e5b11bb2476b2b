/*
 * Routes end signals and the session manager's commit request to the window's SessionEnding.
 */
#include "ui/SessionEnd.h"

#include "ui/Unit1.h"

#include <QGuiApplication>
#include <QSessionManager>

SessionEnd::SessionEnd(TLightF& window)
{
    connect(&signals_, &EndSignals::Received, this, [&window](int signal) {
        window.SessionEnding(false);
        EndSignals::EndAsBy(signal);
    });
    connect(qApp, &QGuiApplication::commitDataRequest, this, [&window](QSessionManager& manager) {
        if (!window.SessionEnding(manager.allowsInteraction()))
            manager.cancel();
        // Needed after cancel() too: it gives back the permission to interact that
        // allowsInteraction() obtained.
        manager.release();
    });
}
