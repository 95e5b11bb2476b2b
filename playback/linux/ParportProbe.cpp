#include "core/SystemError.h"
#include "playback/PortProbe.h"
#include "playback/linux/ParportWriter.h"

#include <grp.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

bool Exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// The group that may use the device, by name, so the user knows which one to join.
std::string DeviceGroup(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return "lp";
    std::vector<char> buffer(4096);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(status.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::to_string(status.st_gid);
    return found->gr_name;
}

std::string WhyMissing(std::string_view systemFolder, int portIndex)
{
    const std::string system(systemFolder);
    if (!Exists(system + "/module/ppdev"))
        return "the ppdev module is not loaded (sudo modprobe ppdev)";
    if (!Exists(system + "/class/parport/parport" + std::to_string(portIndex)))
        return "the system sees no such parallel port (is it enabled in the BIOS or UEFI setup?)";
    return "the device file is missing, though the port is there";
}

} // namespace

std::string PortDevice(ParallelAddress port)
{
    return ParportWriter::DevicePath(port);
}

PortReport ProbePort(ParallelAddress port, std::string_view deviceFolder, std::string_view systemFolder)
{
    PortReport report;
    report.port = port.Name();
    const std::string device = ParportWriter::DevicePath(port, deviceFolder);
    report.device = device;
    const SystemHandle opened = ParportWriter::Open(device);
    if (!opened.IsOpen()) {
        const int error = errno;
        if (error == ENOENT)
            report.reason = WhyMissing(systemFolder, port.number - 1);
        else if (error == EACCES || error == EPERM)
            report.reason = "no permission: join group " + DeviceGroup(device) + " (sudo adduser $USER "
                            + DeviceGroup(device) + "), then log in again";
        else
            report.reason = SystemErrorText(error);
        return report;
    }
    if (::ioctl(opened.Get(), PPCLAIM) == 0) {
        ::ioctl(opened.Get(), PPRELEASE);
        report.usable = true;
    } else if (errno == EBUSY) {
        report.reason = "busy: another program or driver holds the port";
    } else if (errno == ENOTTY || errno == EINVAL) {
        report.reason = "not a parallel port";
    } else {
        report.reason = SystemErrorText(errno);
    }
    return report;
}
