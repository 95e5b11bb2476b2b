/*
 * Sets a parallel port's data lines through the kernel's ppdev interface. Nothing stays open
 * between writes, so each one stands alone, and a failure leaves its errno for LastError().
 */
#include "playback/linux/ParportWriter.h"

#include "core/SystemHandle.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

ParportWriter::ParportWriter(ParallelAddress port, std::string_view deviceFolder)
    : path_(DevicePath(port, deviceFolder))
{
}

std::string ParportWriter::DevicePath(ParallelAddress port, std::string_view deviceFolder)
{
    // LPT numbers start at 1 and parport numbers at 0, so LPT1 is parport0.
    return std::string(deviceFolder) + "/parport" + std::to_string(port.number - 1);
}

PortState ParportWriter::Write(std::uint8_t value)
{
    const SystemHandle device = Open(path_);
    if (!device.IsOpen())
        return Failed(errno);
    // Anything that is not a parallel port refuses the claim, so nothing is ever written to it.
    if (::ioctl(device.Get(), PPCLAIM) != 0)
        return Failed(errno);
    unsigned char data = value;
    const bool written = ::ioctl(device.Get(), PPWDATA, &data) == 0;
    // Saved before the release, whose own ioctl could overwrite errno; it counts only when the
    // write failed.
    const int writeError = errno;
    ::ioctl(device.Get(), PPRELEASE);
    return written ? PortState::Written : Failed(writeError);
}

SystemHandle ParportWriter::Open(const std::string& path)
{
    // O_NOCTTY keeps a terminal opened by mistake from becoming the controlling one.
    return SystemHandle(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
}

PortState ParportWriter::Failed(int error)
{
    lastError_ = error;
    return PortState::Unavailable;
}
