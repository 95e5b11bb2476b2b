#pragma once
// What the window tells a screen reader without moving the keyboard focus: that playing
// started or stopped, why the lights stay dark, a new choice in the port list. Qt has no
// event that asks a reader to speak a text, but readers speak a notification as it is
// shown; so this is one widget that assistive technology sees as a notification named by
// its text, hidden and shown again for each text. It takes no room and paints nothing:
// the window shows all of it in its own controls already.
//
// A reader speaks only the last of notifications shown in quick succession, so the texts
// of one moment (playing, and at once why the port fails) are gathered for kGather and
// shown together, in the order they came.

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>

class ScreenReaderNotice : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kGather{150};

    explicit ScreenReaderNotice(QWidget* parent);

    void Say(const QString& text);

private:
    void Show();

    QStringList pending_;
    QTimer gather_;
};
