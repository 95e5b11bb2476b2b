/*
 * Turns host names into numeric address text. The numeric check and the real lookup share
 * FirstAddress and differ only in the flag they pass.
 */
#include "playback/HostNames.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>

namespace {

std::optional<std::string> FirstAddress(const std::string& host, int flags)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return std::nullopt;
    char text[NI_MAXHOST] = {};
    const int written = ::getnameinfo(found->ai_addr, found->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
    ::freeaddrinfo(found);
    if (written != 0)
        return std::nullopt;
    return std::string(text);
}

} // namespace

bool IsNumericHost(const std::string& host)
{
    return FirstAddress(host, AI_NUMERICHOST).has_value();
}

// May block while a name server is asked.
std::optional<std::string> LookUpHost(const std::string& name)
{
    return FirstAddress(name, 0);
}

// "No such device or address": errno has no word for a name that does not resolve.
int HostNotFoundError()
{
    return ENXIO;
}

int HostLookupPendingError()
{
    return EINPROGRESS;
}
