#include "playback/HostNames.h"

// The system's resolver calls and error codes come from the subfolder of the system being built.
#include "NativeResolver.h"

namespace {

std::optional<std::string> FirstAddress(const std::string& host, int flags)
{
    StartResolver();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return std::nullopt;
    char text[NI_MAXHOST] = {};
    // Windows counts the address's length in a size_t, POSIX systems in a socklen_t already.
    const int written = ::getnameinfo(found->ai_addr, static_cast<socklen_t>(found->ai_addrlen), text, sizeof text, nullptr, 0, NI_NUMERICHOST);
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

std::optional<std::string> LookUpHost(const std::string& name)
{
    return FirstAddress(name, 0);
}

int HostNotFoundError()
{
    return kHostNotFoundError;
}

int HostLookupPendingError()
{
    return kHostLookupPendingError;
}
