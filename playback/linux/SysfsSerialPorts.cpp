#include "playback/SerialPorts.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string FirstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The USB device a terminal belongs to: the nearest folder above its device that has
// the USB ids. Empty for a port that is not on USB.
fs::path UsbDeviceOf(const fs::path& terminal)
{
    std::error_code error;
    fs::path folder = fs::canonical(terminal / "device", error);
    for (int up = 0; up < 4 && !error && !folder.empty(); ++up, folder = folder.parent_path()) {
        if (fs::exists(folder / "idVendor", error))
            return folder;
    }
    return {};
}

std::string Describe(const std::string& node, const fs::path& usb)
{
    std::string text = node;
    if (usb.empty())
        return text;
    for (const char* field : {"manufacturer", "product"}) {
        const std::string value = FirstLine(usb / field);
        if (!value.empty())
            text += ' ' + value;
    }
    text += " (USB " + FirstLine(usb / "idVendor") + ':' + FirstLine(usb / "idProduct");
    const std::string serial = FirstLine(usb / "serial");
    if (!serial.empty())
        text += ", serial number " + serial;
    return text + ')';
}

// The terminals the kernel writes its messages to. Both lists are read: either may be
// missing (no /proc mounted, an older kernel).
std::set<std::string> KernelConsoles(const SerialFolders& folders)
{
    std::set<std::string> consoles;
    std::ifstream listed(folders.consoles);
    for (std::string line; std::getline(listed, line);) {
        std::istringstream fields(line);
        std::string name;
        if (fields >> name)
            consoles.insert(name);
    }
    std::istringstream active(FirstLine(folders.activeConsoles));
    for (std::string name; active >> name;)
        consoles.insert(name);
    return consoles;
}

std::vector<DevicePort> ListSerialPorts(const SerialFolders& folders, bool consoles)
{
    std::vector<DevicePort> ports;
    const std::set<std::string> kernelConsoles = KernelConsoles(folders);
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folders.ttyClass, error)) {
        const fs::path terminal = entry.path();
        const std::string name = terminal.filename().string();
        // Consoles and pseudo-terminals have no device behind them.
        if (!fs::exists(terminal / "device", error))
            continue;
        // The kernel keeps ttyS0..ttyS31 whether or not a UART is there; type 0 is none.
        if (name.rfind("ttyS", 0) == 0 && FirstLine(terminal / "type") == "0")
            continue;
        if (kernelConsoles.contains(name) != consoles)
            continue;
        const std::string node = folders.devices + '/' + name;
        const fs::path usb = UsbDeviceOf(terminal);
        // A UART on the machine itself answers to its registers (the type above) whether
        // or not anything is wired to it: it is a plain serial port, not a board the
        // user plugged in, and says so.
        const std::string kind = usb.empty() ? " built-in serial port" : " serial";
        ports.push_back({name + kind, Describe(node, usb), SerialAddress{node}, node});
    }
    std::sort(ports.begin(), ports.end(), [](const DevicePort& a, const DevicePort& b) { return a.name < b.name; });
    return ports;
}

} // namespace

std::vector<DevicePort> FindSerialPorts(const SerialFolders& folders)
{
    return ListSerialPorts(folders, false);
}

std::vector<DevicePort> FindConsoleSerialPorts(const SerialFolders& folders)
{
    return ListSerialPorts(folders, true);
}
