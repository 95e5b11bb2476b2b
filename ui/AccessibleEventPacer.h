#pragma once
// Paces what the window tells assistive technology: a request announces on the next
// turn of the event loop, unless the last announcement was less than kGap ago; then
// once when the gap is over, for every request made meanwhile. While playing, the grid
// follows the played row and the lamps change with every frame, which would flood a
// screen reader that can speak a few things a second at most.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class AccessibleEventPacer : public QObject {
public:
    static constexpr std::chrono::milliseconds kGap{250};

    AccessibleEventPacer(std::function<void()> announce, QObject* parent);

    void Request();

private:
    void Announce();

    std::function<void()> announce_;
    QTimer timer_;
    QElapsedTimer sinceAnnounced_;
};
