#include "playback/SerialPorts.h"

#include <windows.h>

// Windows lists the serial ports present under SERIALCOMM: the value's name is the
// driver's device, its data the port's name ("COM3").
std::vector<DevicePort> FindSerialPorts(const SerialFolders&)
{
    std::vector<DevicePort> ports;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return ports;
    for (DWORD index = 0;; ++index) {
        char device[256];
        DWORD deviceSize = sizeof device;
        BYTE port[64];
        DWORD portSize = sizeof port - 1;
        DWORD type = 0;
        if (RegEnumValueA(key, index, device, &deviceSize, nullptr, &type, port, &portSize) != ERROR_SUCCESS)
            break;
        if (type != REG_SZ)
            continue;
        port[portSize] = 0;
        const std::string name(reinterpret_cast<const char*>(port));
        ports.push_back({name + " serial", name + " (" + device + ")", SerialAddress{name}, name});
    }
    RegCloseKey(key);
    return ports;
}
