#pragma once
// Wakes the window's thread from another thread without sharing a lock with it.
// The output thread runs at real-time priority; if it posted a Qt event it would
// take the event queue's lock, which the window's thread, at ordinary priority,
// holds now and then and may be preempted while holding. Here the waking thread
// only writes to a pipe, which the window's event loop watches.

#include <QObject>

#include <memory>

class ThreadWaker : public QObject {
    Q_OBJECT

public:
    explicit ThreadWaker(QObject* parent = nullptr);
    ~ThreadWaker() override;
    ThreadWaker(const ThreadWaker&) = delete;
    ThreadWaker& operator=(const ThreadWaker&) = delete;

    // From any thread. Wake-ups not yet delivered fold into one.
    void Wake();

signals:
    // On the thread this object lives in.
    void Woken();

private:
    void Deliver();

    // What the event loop watches, and its notifier: the system's own, in its subfolder.
    struct Channel;
    std::unique_ptr<Channel> channel_;
};
