#include "core/SystemError.h"
#include "playback/PortProbe.h"

#include <windows.h>

std::string PortDevice(ParallelAddress port)
{
    return port.Name();
}

PortReport ProbePort(ParallelAddress port, std::string_view, std::string_view)
{
    PortReport report;
    report.port = port.Name();
    report.device = report.port;
    const HANDLE device = CreateFileA(report.port.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        report.reason = error == ERROR_FILE_NOT_FOUND ? "the system has no such port" : SystemErrorText(static_cast<int>(error));
        return report;
    }
    CloseHandle(device);
    report.usable = true;
    return report;
}
