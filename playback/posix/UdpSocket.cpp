/*
 * A non-blocking UDP socket, either connected to one numeric address or bound to a free loopback
 * port. Connect and BindLoopback each close the previous socket first, and close the new one again
 * if setup fails. Send never waits, while Receive waits up to its limit. System call failures in
 * setup, Send and recv leave their errno in error_.
 */
#include "playback/UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

UdpSocket::UdpSocket() = default;

UdpSocket::~UdpSocket()
{
    Close();
}

bool UdpSocket::Connect(const std::string& numericHost, std::uint16_t port)
{
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    // Numeric only: this runs on the output thread, which never waits for a name server.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(numericHost.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        // getaddrinfo reports through its own codes rather than errno, so a fixed errno value
        // stands in.
        error_ = EINVAL;
        return false;
    }
    const int fd = ::socket(found->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error_ = errno;
        ::freeaddrinfo(found);
        return false;
    }
    // Stored before connecting, so that Fail can close it through Close.
    socket_ = fd;
    // Connecting a UDP socket sends nothing; it fixes the peer, so Send needs no address and only
    // that peer's datagrams are received.
    const int connected = ::connect(fd, found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    return connected == 0 || Fail();
}

bool UdpSocket::BindLoopback()
{
    Close();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    socket_ = fd;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which LocalPort then reports.
    address.sin_port = 0;
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || Fail();
}

std::uint16_t UdpSocket::LocalPort() const
{
    // Large enough for an address of either family, since Connect may have made an IPv4 or an IPv6
    // socket.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(static_cast<int>(socket_), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
}

UdpSocket::Sent UdpSocket::Send(std::span<const std::uint8_t> packet)
{
    if (::send(static_cast<int>(socket_), packet.data(), packet.size(), MSG_NOSIGNAL) >= 0)
        return Sent::Sent;
    error_ = errno;
    // A full queue or short buffers pass by themselves: the packet is not sent, but the socket
    // stays usable.
    return error_ == EAGAIN || error_ == EWOULDBLOCK || error_ == ENOBUFS ? Sent::Busy : Sent::Failed;
}

std::optional<std::vector<std::uint8_t>> UdpSocket::Receive(std::chrono::milliseconds limit)
{
    pollfd waiting{static_cast<int>(socket_), POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(limit.count())) <= 0)
        return std::nullopt;
    // Larger than any ordinary UDP payload (65507 bytes over IPv4), so recv does not cut a
    // datagram short.
    std::vector<std::uint8_t> datagram(65536);
    const ssize_t size = ::recv(static_cast<int>(socket_), datagram.data(), datagram.size(), 0);
    if (size < 0) {
        error_ = errno;
        return std::nullopt;
    }
    // An empty datagram gives an empty vector, which differs from nullopt.
    datagram.resize(static_cast<std::size_t>(size));
    return datagram;
}

void UdpSocket::Close()
{
    if (IsOpen())
        ::close(static_cast<int>(socket_));
    // Marks the socket closed, so a second Close does not close a descriptor number that has since
    // been reused.
    socket_ = -1;
}

bool UdpSocket::IsOpen() const
{
    return socket_ >= 0;
}

bool UdpSocket::Fail()
{
    error_ = errno;
    Close();
    return false;
}
