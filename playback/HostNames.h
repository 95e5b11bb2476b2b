#pragma once
// Turning the host the user typed into an address a socket can take. A lookup may
// ask a name server and take seconds, so it is made on a worker thread (HostLookup),
// never on the window's or the output thread.

#include <optional>
#include <string>

// An IPv4 or IPv6 address as written ("192.168.1.50", "::1"): taken as it stands,
// without a lookup.
bool IsNumericHost(const std::string& host);
// Blocks: the name's first address, in numeric form; nothing when it does not resolve.
std::optional<std::string> LookUpHost(const std::string& name);

// The system's error codes that say why a controller's name is not usable yet,
// so its messages come in the system's own words as any other port failure's.
int HostNotFoundError();
int HostLookupPendingError();
