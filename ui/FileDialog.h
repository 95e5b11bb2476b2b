#pragma once
// A file dialog with its filters behind a replaceable function: the program asks
// Qt's standard dialog, tests answer for the user.

#include <QString>

#include <functional>

class QWidget;

struct FileDialog {
    QString filter;
    std::function<QString(QWidget* parent, const QString& filter)> choose;

    // The chosen name, or "" when the user cancels.
    QString Execute(QWidget* parent) const { return choose ? choose(parent, filter) : QString(); }

    static FileDialog StandardOpen(const QString& filter);
    static FileDialog StandardSave(const QString& filter);
};
