#include "core/SystemError.h"
#include "playback/PortProbe.h"

#include <windows.h>

std::string PortDevice(std::string_view portName)
{
    return std::string(portName);
}

PortReport ProbePort(std::string_view portName, std::string_view, std::string_view)
{
    PortReport report;
    report.port = portName;
    report.device = portName;
    const HANDLE port = CreateFileA(report.port.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        report.reason = error == ERROR_FILE_NOT_FOUND ? "the system has no such port" : SystemErrorText(static_cast<int>(error));
        return report;
    }
    CloseHandle(port);
    report.usable = true;
    return report;
}
