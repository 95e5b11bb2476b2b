#pragma once
// A non-blocking UDP socket: connected to one controller to send it frames, or bound
// to the loopback address to receive them (the tests' and benchmarks' receivers).
// It never looks a name up: Connect takes a numeric address (see HostNames.h).
//
// Connected, a socket hears the system's word that the controller's address or port
// refuses (ECONNREFUSED, EHOSTUNREACH) as a failed send, so a failing controller is
// reported as any failing port is.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class UdpSocket {
public:
    enum class Sent { Sent, Busy, Failed };

    UdpSocket();
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool Connect(const std::string& numericHost, std::uint16_t port);
    // Bound to 127.0.0.1, on a port the system picks (LocalPort).
    bool BindLoopback();
    std::uint16_t LocalPort() const;
    // Busy: the system's buffer is full; the packet was not sent.
    Sent Send(std::span<const std::uint8_t> packet);
    // One datagram, waiting at most `limit` for it; nothing when none came or the socket failed.
    std::optional<std::vector<std::uint8_t>> Receive(std::chrono::milliseconds limit);
    void Close();
    bool IsOpen() const;
    // The system's error code of the last call that failed.
    int Error() const { return error_; }

private:
    bool Fail();

    // A file descriptor, or a Winsock SOCKET; -1 (INVALID_SOCKET) when closed.
    std::intptr_t socket_ = -1;
    int error_ = 0;
};
