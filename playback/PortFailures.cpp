/*
 * Builds the message for a failing port, leaving out a device that is empty or repeats the port's
 * name.
 */
#include "playback/PortFailures.h"

std::string DescribePortFailure(std::string_view portName, std::string_view device, std::string_view reason)
{
    std::string text(portName);
    if (!device.empty() && device != portName)
        text.append(" (").append(device).append(")");
    return text.append(": ").append(reason);
}
