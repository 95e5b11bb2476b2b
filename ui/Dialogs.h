#pragma once
// Every box and dialog the window shows, and the beep, behind replaceable
// functions: the program gets Qt's standard ones, tests answer for the user.

#include <QString>

#include <functional>

class QWidget;

// A file dialog with its filters; Execute gives the chosen name, or "" when the user cancels.
struct FileDialog {
    QString filter;
    std::function<QString(QWidget* parent, const QString& filter)> choose;

    QString Execute(QWidget* parent) const { return choose ? choose(parent, filter) : QString(); }

    static FileDialog StandardOpen(const QString& filter);
    static FileDialog StandardSave(const QString& filter);
};

struct MessageBoxes {
    enum class Answer { Yes, No };

    std::function<Answer(QWidget* parent, const QString& question)> confirm;
    std::function<void(QWidget* parent, const QString& text)> inform;
    std::function<void(QWidget* parent, const QString& text)> warn;
    std::function<void()> beep;

    static MessageBoxes Standard();
};
