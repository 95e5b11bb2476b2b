#pragma once
// A file dialog with its filters behind a replaceable function: the program asks
// Qt's standard dialog, tests answer for the user.

#include <QString>

#include <functional>

class QWidget;

struct FileDialog {
    using Chooser = std::function<QString(QWidget* parent, const QString& filter, const QString& folder)>;
    QString filter;
    Chooser choose;

    // The chosen name, or "" when the user cancels. The dialog starts in `folder`; "" is
    // the current one. A Save dialog's `folder` may end in the name it proposes.
    QString Execute(QWidget* parent, const QString& folder = QString()) const
    {
        return choose ? choose(parent, filter, folder) : QString();
    }

    static FileDialog StandardOpen(const QString& filter);
    static FileDialog StandardSave(const QString& filter);
    // An Open dialog whose list shows each kind by its name alone ("Songs"), where a kind
    // has more patterns than the list could show.
    static FileDialog StandardOpenByKind(const QString& filter);
};
