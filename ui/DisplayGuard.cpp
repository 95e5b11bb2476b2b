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
// Set on release, under the lock: a message from another thread that reaches the handler
// after that goes straight on instead of into a list nobody reads again.
bool holding = false;

// Says a message as the handler before the guard would have.
void PassOn(QtMsgType type, const QMessageLogContext& context, const QString& text, QtMessageHandler previous)
{
    if (previous)
        previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

namespace {

std::string NamedDisplays()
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
    return tried;
}

// Qt's own words, without its advice to reinstall, which fits no case seen here; its
// lines run together into the one line said.
std::string ToolkitWords(const QString& text)
{
    QString kept = text;
    kept.remove(QStringLiteral(" Reinstalling the application may fix this problem."));
    return kept.simplified().toStdString();
}

} // namespace

std::string UnreachableDisplayText()
{
    return DisplayFailureText({NamedDisplays(), false, {}, {}});
}

std::string DisplayFailureText(const DisplayFailure& failure)
{
    if (!failure.answers)
        return "no display: " + failure.named + " cannot be reached; set DISPLAY or WAYLAND_DISPLAY, or use --list-ports";
    std::string said;
    for (const std::string& line : failure.toolkitSaid) {
        if (line.empty())
            continue;
        if (!said.empty())
            said += (said.back() == '.' ? " " : ". ");
        said += line;
    }
    std::string text = failure.named.empty() ? std::string("Qt could not start") : "the display " + failure.named + " answers, but Qt could not start on it";
    if (!said.empty())
        text += ": " + said;
    if (!failure.chosenPlatform.empty())
        return text + "; QT_QPA_PLATFORM=" + failure.chosenPlatform + " chooses Qt's platform: unset it, or name one that is installed";
    return text + "; Qt's platform plugins may be missing (Debian: install qt6-qpa-plugins)";
}

UnreachableDisplayGuard::UnreachableDisplayGuard()
{
    const std::lock_guard lock(heldLock);
    previousHandler = qInstallMessageHandler(&UnreachableDisplayGuard::Handle);
    holding = true;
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
        holding = false;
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
        DisplayFailure failure{NamedDisplays(), false, {}, qgetenv("QT_QPA_PLATFORM").toStdString()};
        // No display named at all: the platform the user chose needs none, so none is to blame.
        failure.answers = failure.named.empty() || NamedDisplayAnswers();
        if (failure.answers) {
            // The display is there: the reason is the toolkit's, and it said it on the way here.
            const std::lock_guard lock(heldLock);
            for (const HeldMessage& held : heldMessages)
                failure.toolkitSaid.push_back(ToolkitWords(held.text));
            failure.toolkitSaid.push_back(ToolkitWords(message));
        }
        std::fprintf(stderr, "ravelon: %s\n", DisplayFailureText(failure).c_str());
        std::fflush(stderr);
        // Half-made, the application object cannot be taken down in order: end here, as
        // Qt's abort would have, but as a plain failure.
        std::_Exit(1);
    }
    std::unique_lock lock(heldLock);
    if (type == QtFatalMsg || !holding) {
        // Any other fatal message is Qt's to report as it always did, after the warnings
        // that led to it.
        const QtMessageHandler previous = previousHandler;
        std::vector<HeldMessage> held;
        held.swap(heldMessages);
        lock.unlock();
        for (const HeldMessage& waiting : held) {
            const QMessageLogContext heldContext(nullptr, 0, nullptr, waiting.category.constData());
            PassOn(waiting.type, heldContext, waiting.text, previous);
        }
        PassOn(type, context, message, previous);
        return;
    }
    heldMessages.push_back({type, QByteArray(context.category ? context.category : "default"), message});
}
