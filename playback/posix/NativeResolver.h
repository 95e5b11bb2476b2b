#pragma once
// The resolver on POSIX systems: getaddrinfo and getnameinfo, ready from the start,
// and errno's codes for a name not usable yet.

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>

inline void StartResolver() {}

// "No such device or address": errno has no word for a name that does not resolve.
inline constexpr int kHostNotFoundError = ENXIO;
inline constexpr int kHostLookupPendingError = EINPROGRESS;
