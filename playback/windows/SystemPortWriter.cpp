#include "playback/SystemPortWriter.h"

#include "playback/DevicePorts.h"
#include "playback/windows/WinPortWriter.h"

std::shared_ptr<PortWriter> MakeSystemPortWriter(std::string_view portName)
{
    if (std::shared_ptr<PortWriter> device = MakeDevicePortWriter(portName))
        return device;
    return std::make_shared<WinPortWriter>(portName);
}
