/*
 * Puts a port's Windows error code into words for the user. The kind of address is looked at
 * first: a network controller has its own set of codes, while other ports share the two tests
 * below it. A code without advice of its own gets the system's text.
 */
#include "playback/PortAdvice.h"

#include "core/SystemError.h"

#include <windows.h>

std::string PortAdvice(const PortAddress& address, const std::string&, int error, const AdviceFolders&)
{
    const auto code = static_cast<DWORD>(error);
    if (std::holds_alternative<NetworkAddress>(address)) {
        switch (code) {
        case WSAHOST_NOT_FOUND:
            return "the controller's name is not known: check its name or address";
        // NativeResolver.h takes this code as kHostLookupPendingError, so it stands for a lookup
        // not finished yet.
        case WSAEINPROGRESS:
            return "the controller's name is still being looked up";
        case WSAECONNREFUSED:
            return "the controller refused the packets: check its port and that it takes this protocol";
        case WSAENETUNREACH:
        case WSAEHOSTUNREACH:
            return "the controller cannot be reached: check that it is on this network";
        default:
            return SystemErrorText(error);
        }
    }
    // Network addresses have all returned by here.
    if (code == ERROR_FILE_NOT_FOUND)
        return std::holds_alternative<ParallelAddress>(address) ? "the system has no such port" : "the board is not plugged in (or was unplugged)";
    if (code == ERROR_ACCESS_DENIED)
        return "busy: another program holds the port";
    return SystemErrorText(error);
}

bool SystemSeesParallelPort(ParallelAddress, const AdviceFolders&)
{
    // Windows tells of a port only when it is opened: ProbePort finds out there.
    return true;
}
