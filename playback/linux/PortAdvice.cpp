/*
 * Turns an error code from a port into a sentence that tells the user what to do. The kind of
 * address picks the advice, because one code can mean different things: ENXIO is an unplugged
 * board for a serial port but an unknown name for a network controller. Parallel ports also have
 * the system's folders looked at, to tell a missing port from a missing module, and codes without
 * advice of their own get the system's text.
 */
#include "playback/PortAdvice.h"

#include "core/SystemError.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <vector>

namespace {

bool Exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

std::string ModulesFolder(const AdviceFolders& folders)
{
    // A folder given by the caller wins; otherwise the running kernel's release names it. An empty
    // result means that neither was to be had.
    if (!folders.modules.empty())
        return folders.modules;
    struct utsname system {};
    if (::uname(&system) != 0)
        return {};
    return std::string("/lib/modules/") + system.release;
}

// Whether `module` can be loaded into the running kernel: modprobe finds a module by
// the kernel's modules.dep, one "path/name.ko[.xz|.zst|.gz]: dependencies" line each.
// A kernel without loadable modules has no such list.
bool ModuleAvailable(const AdviceFolders& folders, const std::string& module)
{
    const std::string folder = ModulesFolder(folders);
    if (folder.empty())
        return false;
    std::ifstream list(folder + "/modules.dep");
    const std::string wanted = '/' + module + ".ko";
    std::string line;
    while (std::getline(list, line)) {
        // Only the part before the colon counts, or a module named merely as another's dependency
        // would match. The added slash lets a file at the very start of the line match too.
        const std::string path = '/' + line.substr(0, line.find(':'));
        const std::size_t at = path.rfind(wanted);
        // The match must lie in the last path component. For ppdev,
        // "/kernel/drivers/char/ppdev.ko.xz" has no slash after "/ppdev.ko" and is accepted,
        // compression suffix included.
        if (at != std::string::npos && path.find('/', at + 1) == std::string::npos)
            return true;
    }
    return false;
}

bool ModuleLoaded(const AdviceFolders& folders, const std::string& module)
{
    return Exists(folders.system + "/module/" + module);
}

// The device's group, by name, where that group may read and write it, so the user
// joins the one that counts here (dialout, lp, uucp, plugdev, ... as the system set it
// up). Nothing for a device only root may use: joining group root is no advice to give.
std::optional<std::string> UsableGroup(const std::string& path, const char* usual)
{
    struct stat status {};
    // Without a status to read, the usual group is the best advice left.
    if (::stat(path.c_str(), &status) != 0)
        return usual;
    // Both group bits are needed: mode 0660 passes, while 0640 lets the group read but not write
    // and gives nothing.
    if (status.st_gid == 0 || (status.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return std::nullopt;
    std::vector<char> buffer(4096);
    struct group entry {};
    struct group* found = nullptr;
    // A failed lookup and a group without an entry both leave just the number to show.
    if (::getgrgid_r(status.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::to_string(status.st_gid);
    return std::string(found->gr_name);
}

std::string NoPermission(const std::string& device, const char* usual)
{
    const std::optional<std::string> group = UsableGroup(device, usual);
    if (!group)
        return "no permission: only root may use it; give it to your user with a udev rule (see README, \"A serial or parallel port for your user\")";
    return "no permission: join group " + *group + " (sudo adduser $USER " + *group + "), then log in again";
}

bool Refused(int error)
{
    return error == EACCES || error == EPERM;
}

std::string MissingParallelPort(ParallelAddress port, const AdviceFolders& folders)
{
    // The checks go from the port up to its device file, so the first one that fails names the
    // lowest missing layer; advice about ppdev would not help while the system has no port.
    if (!SystemSeesParallelPort(port, folders)) {
        // The port driver itself may only need loading; where the kernel has none, only the setup can help.
        if (!ModuleLoaded(folders, "parport_pc") && ModuleAvailable(folders, "parport_pc"))
            return "the system sees no such parallel port (is it enabled in the BIOS or UEFI setup? sudo modprobe parport_pc)";
        return "the system sees no such parallel port (is it enabled in the BIOS or UEFI setup?)";
    }
    // Loading is suggested only for a module the running kernel has, so the user is not sent to a
    // modprobe that must fail.
    if (!ModuleLoaded(folders, "ppdev")) {
        if (ModuleAvailable(folders, "ppdev"))
            return "the ppdev module is not loaded (sudo modprobe ppdev)";
        return "this kernel has no ppdev module, through which programs reach the port";
    }
    return "the device file is missing, though the port is there";
}

std::string ParallelAdvice(ParallelAddress port, const std::string& device, int error, const AdviceFolders& folders)
{
    if (error == ENOENT)
        return MissingParallelPort(port, folders);
    if (Refused(error))
        return NoPermission(device, "lp");
    if (error == EBUSY)
        return "busy: another program or driver holds the port";
    // ENOTTY is how a device answers an ioctl it does not know, as when PPCLAIM reaches something
    // other than a parallel port.
    if (error == ENOTTY || error == EINVAL)
        return "not a parallel port";
    return SystemErrorText(error);
}

std::string SerialAdvice(const std::string& device, int error)
{
    // ENOENT means the node is gone; ENODEV and ENXIO can come from a node whose device is no
    // longer behind it.
    if (error == ENOENT || error == ENODEV || error == ENXIO)
        return "the board is not plugged in (or was unplugged)";
    if (Refused(error))
        return NoPermission(device, "dialout");
    if (error == EBUSY)
        return "busy: another program holds the board";
    return SystemErrorText(error);
}

std::string FtdiAdvice(int error)
{
    if (error == ENOENT || error == ENODEV)
        return "the chip is not plugged in (or was unplugged)";
    // Udev applies its rules when a device appears, hence the advice to plug the chip in again.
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

bool SystemSeesParallelPort(ParallelAddress port, const AdviceFolders& folders)
{
    // Looks at the kernel's own list, not at /dev, so a port shows up here even when ppdev has
    // made no device file for it. LPT2 is looked up as parport1.
    return Exists(folders.system + "/class/parport/parport" + std::to_string(port.number - 1));
}

std::string PortAdvice(const PortAddress& address, const std::string& device, int error, const AdviceFolders& folders)
{
    if (const auto* parallel = std::get_if<ParallelAddress>(&address))
        return ParallelAdvice(*parallel, device, error, folders);
    if (std::holds_alternative<SerialAddress>(address))
        return SerialAdvice(device, error);
    if (std::holds_alternative<NetworkAddress>(address))
        return NetworkAdvice(error);
    // Whatever address is left gets the FTDI advice, so a new kind of address needs its own test
    // above this line.
    return FtdiAdvice(error);
}
