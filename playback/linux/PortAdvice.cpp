#include "playback/PortAdvice.h"

#include "core/SystemError.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace {

bool Exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// The group that may use the device, by name, so the user joins the one that counts
// here (dialout, lp, uucp, plugdev, ... as the system set it up).
std::string DeviceGroup(const std::string& path, const char* usual)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return usual;
    std::vector<char> buffer(4096);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(status.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::to_string(status.st_gid);
    return found->gr_name;
}

std::string JoinGroup(const std::string& device, const char* usual)
{
    const std::string group = DeviceGroup(device, usual);
    return "no permission: join group " + group + " (sudo adduser $USER " + group + "), then log in again";
}

bool Refused(int error)
{
    return error == EACCES || error == EPERM;
}

std::string ParallelAdvice(ParallelAddress port, const std::string& device, int error, std::string_view systemFolder)
{
    const std::string system(systemFolder);
    if (error == ENOENT) {
        if (!Exists(system + "/module/ppdev"))
            return "the ppdev module is not loaded (sudo modprobe ppdev)";
        if (!Exists(system + "/class/parport/parport" + std::to_string(port.number - 1)))
            return "the system sees no such parallel port (is it enabled in the BIOS or UEFI setup?)";
        return "the device file is missing, though the port is there";
    }
    if (Refused(error))
        return JoinGroup(device, "lp");
    if (error == EBUSY)
        return "busy: another program or driver holds the port";
    if (error == ENOTTY || error == EINVAL)
        return "not a parallel port";
    return SystemErrorText(error);
}

std::string SerialAdvice(const std::string& device, int error)
{
    if (error == ENOENT || error == ENODEV || error == ENXIO)
        return "the board is not plugged in (or was unplugged)";
    if (Refused(error))
        return JoinGroup(device, "dialout");
    if (error == EBUSY)
        return "busy: another program holds the board";
    return SystemErrorText(error);
}

std::string FtdiAdvice(int error)
{
    if (error == ENOENT || error == ENODEV)
        return "the chip is not plugged in (or was unplugged)";
    if (Refused(error))
        return "no permission: install the udev rule that comes with the program, then plug the chip in again (see README)";
    if (error == EBUSY)
        return "busy: another program or driver holds the chip";
    return SystemErrorText(error);
}

std::string NetworkAdvice(int error)
{
    switch (error) {
    case ENXIO:
        return "the controller's name is not known: check its name or address";
    case EINPROGRESS:
        return "the controller's name is still being looked up";
    case ECONNREFUSED:
        return "the controller refused the packets: check its port and that it takes this protocol";
    case ENETUNREACH:
    case EHOSTUNREACH:
        return "the controller cannot be reached: check that it is on this network";
    default:
        return SystemErrorText(error);
    }
}

} // namespace

std::string PortAdvice(const PortAddress& address, const std::string& device, int error, std::string_view systemFolder)
{
    if (const auto* parallel = std::get_if<ParallelAddress>(&address))
        return ParallelAdvice(*parallel, device, error, systemFolder);
    if (std::holds_alternative<SerialAddress>(address))
        return SerialAdvice(device, error);
    if (std::holds_alternative<NetworkAddress>(address))
        return NetworkAdvice(error);
    return FtdiAdvice(error);
}
