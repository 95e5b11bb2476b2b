/*
 * Sends and receives UDP datagrams through one Winsock socket, which Connect or BindLoopback opens
 * after closing any earlier one. The handle is kept as an integer, with -1 for none. Both leave
 * the socket non-blocking, so Send returns at once and only Receive waits, up to its limit. Failed
 * socket calls mostly leave their Winsock code in error_.
 */
#include "playback/UdpSocket.h"

#include "playback/windows/Winsock.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

SOCKET Native(std::intptr_t socket)
{
    return static_cast<SOCKET>(socket);
}

bool MakeNonBlocking(SOCKET socket)
{
    u_long nonBlocking = 1;
    return ::ioctlsocket(socket, FIONBIO, &nonBlocking) == 0;
}

} // namespace

UdpSocket::UdpSocket()
{
    StartWinsock();
}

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
        error_ = WSAEINVAL;
        return false;
    }
    // The family comes from the parsed address, so the same path serves IPv4 and IPv6.
    const SOCKET socket = ::socket(found->ai_family, SOCK_DGRAM, IPPROTO_UDP);
    if (socket == INVALID_SOCKET) {
        error_ = ::WSAGetLastError();
        ::freeaddrinfo(found);
        return false;
    }
    // Stored before connecting, so that Fail can close it. Connecting a UDP socket sends nothing:
    // it fixes the peer, which is why Send names no address.
    socket_ = static_cast<std::intptr_t>(socket);
    const bool connected = MakeNonBlocking(socket) && ::connect(socket, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
    ::freeaddrinfo(found);
    return connected || Fail();
}

bool UdpSocket::BindLoopback()
{
    Close();
    const SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket == INVALID_SOCKET) {
        error_ = ::WSAGetLastError();
        return false;
    }
    socket_ = static_cast<std::intptr_t>(socket);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which LocalPort then reads back.
    address.sin_port = 0;
    return (MakeNonBlocking(socket) && ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) || Fail();
}

std::uint16_t UdpSocket::LocalPort() const
{
    sockaddr_storage address{};
    int length = sizeof address;
    if (::getsockname(Native(socket_), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
}

UdpSocket::Sent UdpSocket::Send(std::span<const std::uint8_t> packet)
{
    if (::send(Native(socket_), reinterpret_cast<const char*>(packet.data()), static_cast<int>(packet.size()), 0) != SOCKET_ERROR)
        return Sent::Sent;
    error_ = ::WSAGetLastError();
    // Busy means the system had no room for the packet just now. The socket stays open after
    // either result.
    return error_ == WSAEWOULDBLOCK || error_ == WSAENOBUFS ? Sent::Busy : Sent::Failed;
}

std::optional<std::vector<std::uint8_t>> UdpSocket::Receive(std::chrono::milliseconds limit)
{
    WSAPOLLFD waiting{Native(socket_), POLLRDNORM, 0};
    // Zero is a timeout and a negative result an error; both give nullopt and leave error_ as it
    // was.
    if (::WSAPoll(&waiting, 1, static_cast<INT>(limit.count())) <= 0)
        return std::nullopt;
    // Larger than any UDP payload (65507 bytes over IPv4), so a datagram is not cut short; the
    // vector then shrinks to the size received.
    std::vector<std::uint8_t> datagram(65536);
    const int size = ::recv(Native(socket_), reinterpret_cast<char*>(datagram.data()), static_cast<int>(datagram.size()), 0);
    if (size == SOCKET_ERROR) {
        error_ = ::WSAGetLastError();
        return std::nullopt;
    }
    datagram.resize(static_cast<std::size_t>(size));
    return datagram;
}

void UdpSocket::Close()
{
    if (IsOpen())
        ::closesocket(Native(socket_));
    socket_ = -1;
}

bool UdpSocket::IsOpen() const
{
    return socket_ != -1;
}

bool UdpSocket::Fail()
{
    // The code is taken before Close, whose own call could replace it.
    error_ = ::WSAGetLastError();
    Close();
    return false;
}
