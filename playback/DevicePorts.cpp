/*
 * Joins the kinds of device output behind one list and one factory, which picks the writer by the
 * address's prefix.
 */
#include "playback/DevicePorts.h"

#include "playback/SerialPorts.h"
#include "playback/SerialWriter.h"
#ifndef _WIN32
#include "playback/FtdiPorts.h"
#include "playback/FtdiWriter.h"
#endif

namespace {

constexpr std::string_view kSerial = "serial:";
constexpr std::string_view kFtdi = "ftdi:";

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr stops at the text's end, so a text shorter than the prefix compares unequal instead
    // of reading past it.
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

std::vector<DevicePort> FindDevicePorts()
{
    std::vector<DevicePort> ports = FindSerialPorts();
#ifndef _WIN32
    // FTDI bit-bang on Windows would need FTDI's own driver; not there yet.
    for (DevicePort& chip : FindFtdiPorts())
        ports.push_back(std::move(chip));
#endif
    return ports;
}

std::shared_ptr<PortWriter> MakeDevicePortWriter(std::string_view address)
{
    // The writer gets the address without its prefix: "serial:/dev/ttyACM0" opens as
    // "/dev/ttyACM0". An address with no known prefix falls through to a null pointer.
    if (StartsWith(address, kSerial))
        return std::make_shared<SerialWriter>(std::string(address.substr(kSerial.size())));
#ifndef _WIN32
    if (StartsWith(address, kFtdi))
        return std::make_shared<FtdiWriter>(std::string(address.substr(kFtdi.size())));
#endif
    return nullptr;
}
