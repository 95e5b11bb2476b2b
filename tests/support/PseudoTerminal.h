#pragma once
// A pseudo-terminal pair standing in for a serial board: the program opens the
// far end (Device()) as its serial line; the test reads what arrived, talks back
// as the board would, and hangs up as an unplugged board does.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class PseudoTerminal {
public:
    PseudoTerminal()
        : fd_(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
        if (fd_ < 0 || ::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        char name[128];
        if (::ptsname_r(fd_, name, sizeof name) != 0)
            throw std::runtime_error("no pseudo-terminal name");
        device_ = name;
    }
    ~PseudoTerminal() { HangUp(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& Device() const { return device_; }

    // Everything that has arrived since the last call.
    std::vector<std::uint8_t> Take()
    {
        std::vector<std::uint8_t> arrived;
        std::uint8_t buffer[4096];
        for (ssize_t count; (count = ::read(fd_, buffer, sizeof buffer)) > 0;)
            arrived.insert(arrived.end(), buffer, buffer + count);
        return arrived;
    }

    // Waits at most `limit` for something to arrive; false when nothing did.
    bool AwaitArrival(std::chrono::milliseconds limit)
    {
        pollfd wait{fd_, POLLIN, 0};
        return ::poll(&wait, 1, static_cast<int>(limit.count())) > 0 && (wait.revents & POLLIN);
    }

    // True once the program has let go of the line: with no one on the far end, reading fails.
    bool FarEndClosed()
    {
        std::uint8_t byte;
        return ::read(fd_, &byte, 1) < 0 && errno == EIO;
    }

    void Send(std::uint8_t value)
    {
        if (::write(fd_, &value, 1) != 1)
            throw std::runtime_error("pseudo-terminal refused a byte");
    }

    void HangUp()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    std::string device_;
};
