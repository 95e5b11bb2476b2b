#pragma once
// The message boxes the window shows, and the beep, behind replaceable
// functions: the program gets Qt's standard ones, tests answer for the user.

#include <QString>

#include <functional>

class QWidget;

struct MessageBoxes {
    enum class Answer { Yes, No };

    std::function<Answer(QWidget* parent, const QString& question)> confirm;
    std::function<void(QWidget* parent, const QString& text)> inform;
    std::function<void(QWidget* parent, const QString& text)> warn;
    std::function<void()> beep;

    static MessageBoxes Standard();
};
