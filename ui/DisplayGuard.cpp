#include "ui/DisplayCheck.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

// Qt may log from its own threads while the application object is made, so what the
// guard keeps is behind one lock; the handler is process-wide and at most one guard lives.
std::mutex heldLock;
QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> heldMessages;

} // namespace

std::string UnreachableDisplayText()
{
    const char* names[] = {"WAYLAND_DISPLAY", "DISPLAY"};
    std::string tried;
    for (const char* name : names) {
        const QByteArray value = qgetenv(name);
        if (value.isEmpty())
            continue;
        if (!tried.empty())
            tried += " or ";
        tried += name;
        tried += '=';
        tried += value.toStdString();
    }
    return "no display: " + tried + " cannot be reached; set DISPLAY or WAYLAND_DISPLAY, or use --list-ports";
}

UnreachableDisplayGuard::UnreachableDisplayGuard()
{
    const std::lock_guard lock(heldLock);
    previousHandler = qInstallMessageHandler(&UnreachableDisplayGuard::Handle);
    active_ = true;
}

void UnreachableDisplayGuard::Release()
{
    if (!active_)
        return;
    active_ = false;
    std::vector<HeldMessage> held;
    {
        const std::lock_guard lock(heldLock);
        qInstallMessageHandler(previousHandler);
        held.swap(heldMessages);
    }
    // Said again through the handler now in place, as they would have been.
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

void UnreachableDisplayGuard::Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        std::fprintf(stderr, "ravelon: %s\n", UnreachableDisplayText().c_str());
        std::fflush(stderr);
        // Half-made, the application object cannot be taken down in order: end here, as
        // Qt's abort would have, but as a plain failure.
        std::_Exit(1);
    }
    if (type == QtFatalMsg) {
        // Any other fatal message is Qt's to report as it always did.
        QtMessageHandler previous = nullptr;
        {
            const std::lock_guard lock(heldLock);
            previous = previousHandler;
        }
        if (previous)
            previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    }
    const std::lock_guard lock(heldLock);
    heldMessages.push_back({type, QByteArray(context.category ? context.category : "default"), message});
}
