/*
 * Tests one parallel port without touching its data lines: opens its device, claims the port and
 * releases it at once. A failure at either step becomes advice for the user.
 */
#include "playback/PortAdvice.h"
#include "playback/PortProbe.h"
#include "playback/linux/ParportWriter.h"

#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

std::string PortDevice(ParallelAddress port)
{
    return ParportWriter::DevicePath(port);
}

PortReport ProbePort(ParallelAddress port, std::string_view deviceFolder, const AdviceFolders& folders)
{
    PortReport report;
    report.port = port.Name();
    const std::string device = ParportWriter::DevicePath(port, deviceFolder);
    report.device = device;
    const SystemHandle opened = ParportWriter::Open(device);
    if (!opened.IsOpen()) {
        // Kept at once, because the calls that build the advice may change errno before the next
        // test reads it.
        const int error = errno;
        report.reason = PortAdvice(port, device, error, folders);
        // Absent needs both signs: a port the system lists but that has no device file is still
        // reported as present.
        report.absent = error == ENOENT && !SystemSeesParallelPort(port, folders);
        return report;
    }
    if (::ioctl(opened.Get(), PPCLAIM) == 0) {
        ::ioctl(opened.Get(), PPRELEASE);
        report.usable = true;
    } else {
        report.reason = PortAdvice(port, device, errno, folders);
    }
    return report;
}
