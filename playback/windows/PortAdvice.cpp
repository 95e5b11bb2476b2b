#include "playback/PortAdvice.h"

#include "core/SystemError.h"

#include <windows.h>

std::string PortAdvice(const PortAddress& address, const std::string&, int error, std::string_view)
{
    const auto code = static_cast<DWORD>(error);
    if (code == ERROR_FILE_NOT_FOUND)
        return std::holds_alternative<ParallelAddress>(address) ? "the system has no such port" : "the board is not plugged in (or was unplugged)";
    if (code == ERROR_ACCESS_DENIED)
        return "busy: another program holds the port";
    return SystemErrorText(error);
}
