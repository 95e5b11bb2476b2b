#pragma once
// The resolver on Windows: Winsock's getaddrinfo and getnameinfo, which serve a process
// only once Winsock is started, and Winsock's codes for a name not usable yet.

#include "playback/windows/Winsock.h"

#include <winsock2.h>
#include <ws2tcpip.h>

inline void StartResolver()
{
    StartWinsock();
}

inline constexpr int kHostNotFoundError = WSAHOST_NOT_FOUND;
inline constexpr int kHostLookupPendingError = WSAEINPROGRESS;
