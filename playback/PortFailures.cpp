#include "playback/PortFailures.h"

#include "core/SystemError.h"

std::string DescribePortFailure(std::string_view portName, std::string_view device, int error)
{
    std::string text(portName);
    if (!device.empty() && device != portName)
        text.append(" (").append(device).append(")");
    return text.append(": ").append(SystemErrorText(error));
}
