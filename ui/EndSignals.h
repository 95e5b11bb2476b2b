#pragma once
// The signals that ask a program to end (SIGTERM from a logout or a shutdown, SIGHUP
// from a closed terminal, SIGINT from Ctrl+C), delivered on the window's thread.
// The handler only writes the signal's number to a socket pair, which the event loop
// watches: whatever must happen before the end (the recovery copy) runs as ordinary
// code there, never inside the handler.

#include <QObject>

#include <memory>

class EndSignals : public QObject {
    Q_OBJECT

public:
    // Takes the three signals over for as long as it lives; one at a time in a process.
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // Ends the process as the signal would have, once what had to be done is done, so
    // whoever sent it sees the program ended by it.
    [[noreturn]] static void EndAsBy(int signal);

signals:
    void Received(int signal);

private:
    void Deliver();

    struct Channel;
    std::unique_ptr<Channel> channel_;
};
