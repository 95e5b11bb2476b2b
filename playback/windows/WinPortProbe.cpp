/*
 * Tells whether a parallel port can be used by opening it for writing and closing it again at
 * once, without sending a byte.
 */
#include "core/SystemError.h"
#include "playback/PortProbe.h"
#include "playback/windows/WinPortWriter.h"

#include <windows.h>

std::string PortDevice(ParallelAddress port)
{
    return port.Name();
}

PortReport ProbePort(ParallelAddress port, std::string_view, const AdviceFolders&)
{
    PortReport report;
    report.port = port.Name();
    report.device = report.port;
    if (!WinPortWriter::Open(report.port).IsOpen()) {
        // Read before any other system call can overwrite it.
        const DWORD error = GetLastError();
        report.absent = error == ERROR_FILE_NOT_FOUND;
        report.reason = report.absent ? "the system has no such port" : SystemErrorText(static_cast<int>(error));
        return report;
    }
    report.usable = true;
    return report;
}
