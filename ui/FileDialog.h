#pragma once
// A file dialog with its filters behind a replaceable function: the program asks
// Qt's standard dialog, tests answer for the user.

#include "window/FileFilter.h"

#include <QString>

#include <functional>
#include <vector>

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

    // The model's filters as Qt's dialog takes them, each label followed by its patterns
    // in both cases; StandardOpen's dialog shows the labels alone.
    static QString NameFilters(const std::vector<FileFilter>& filters);
    static FileDialog StandardOpen(const QString& filter);
    static FileDialog StandardSave(const QString& filter);
};
