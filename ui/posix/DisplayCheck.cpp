#include "ui/DisplayCheck.h"

#include "core/SystemHandle.h"

#include <QByteArray>
#include <QtGlobal>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

bool DisplayAvailable()
{
    // A platform of the user's choosing that draws elsewhere (offscreen, vnc, a frame
    // buffer) needs no display server.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.contains("xcb") && !platform.contains("wayland"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

namespace {

// Connects to a local socket by its path, or by its abstract name where the path
// starts with '@' (X servers on Linux listen on both); true if something accepts.
bool LocalSocketAnswers(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    if (path[0] == '@')
        address.sun_path[0] = '\0';
    else
        length += 1;
    const SystemHandle socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return socket.IsOpen() && ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), length) == 0;
}

// A display on another host: its X port takes a connection within a short wait.
bool TcpDisplayAnswers(const std::string& host, int display)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(6000 + display).c_str(), &hints, &found) != 0)
        return false;
    bool answers = false;
    for (const addrinfo* at = found; at != nullptr && !answers; at = at->ai_next) {
        const SystemHandle socket(::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol));
        if (!socket.IsOpen())
            continue;
        if (::connect(socket.Get(), at->ai_addr, at->ai_addrlen) == 0) {
            answers = true;
            break;
        }
        if (errno != EINPROGRESS)
            continue;
        pollfd waiting{socket.Get(), POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        answers = ::poll(&waiting, 1, 2000) == 1 && ::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    ::freeaddrinfo(found);
    return answers;
}

bool XDisplayAnswers(const std::string& name)
{
    // [host]:display[.screen]; "unix" or no host is this machine's socket.
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string host = name.substr(0, colon);
    int display = 0;
    const char* digits = name.c_str() + colon + 1;
    const auto [end, error] = std::from_chars(digits, name.c_str() + name.size(), display);
    if (error != std::errc() || end == digits)
        return false;
    if (host.empty() || host == "unix") {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
        return LocalSocketAnswers("@" + socket) || LocalSocketAnswers(socket);
    }
    return TcpDisplayAnswers(host, display);
}

bool WaylandDisplayAnswers(const std::string& name)
{
    if (!name.empty() && name[0] == '/')
        return LocalSocketAnswers(name);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && LocalSocketAnswers(runtime.toStdString() + "/" + name);
}

} // namespace

bool NamedDisplayAnswers()
{
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QByteArray x = qgetenv("DISPLAY");
    return (!wayland.isEmpty() && WaylandDisplayAnswers(wayland.toStdString())) || (!x.isEmpty() && XDisplayAnswers(x.toStdString()));
}
