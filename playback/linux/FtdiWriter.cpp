#include "playback/linux/FtdiWriter.h"

#include <ftdi.h>

#include <cerrno>

void FtdiWriter::ContextDeleter::operator()(ftdi_context* context) const
{
    ftdi_free(context);
}

FtdiWriter::FtdiWriter(std::string chip, Timing timing)
    : chip_(std::move(chip))
    , timing_(timing)
    , retry_(timing.retry)
{
}

FtdiWriter::~FtdiWriter()
{
    Close();
}

PortReady FtdiWriter::Open(const std::function<bool()>& stopping)
{
    static_cast<void>(stopping);
    Connect();
    // Nothing to wait for: the chip takes bytes as soon as it is open.
    return PortReady::Now;
}

bool FtdiWriter::Connect()
{
    context_.reset(ftdi_new());
    if (!context_)
        return Refuse(ENOMEM);
    const int opened = ftdi_usb_open_string(context_.get(), chip_.c_str());
    if (opened < 0) {
        context_.reset();
        return Refuse(OpenErrorToErrno(opened));
    }
    context_->usb_write_timeout = static_cast<int>(timing_.writeTimeout.count());
    const int mode = ftdi_set_bitmode(context_.get(), 0xFF, BITMODE_BITBANG);
    if (mode < 0) {
        ftdi_usb_close(context_.get());
        context_.reset();
        return Refuse(mode == -2 ? ENODEV : EIO);
    }
    connected_ = true;
    return true;
}

void FtdiWriter::Close()
{
    // The lines keep the last step's byte, as a parallel port's do after OFF.
    if (connected_)
        ftdi_usb_close(context_.get());
    connected_ = false;
    context_.reset();
}

PortState FtdiWriter::Write(std::uint8_t value)
{
    if (!connected_) {
        if (!retry_.MayTry(RetryPacer::Clock::now()))
            return PortState::Unavailable;
        if (!Connect())
            return PortState::Unavailable;
    }
    const int written = ftdi_write_data(context_.get(), &value, 1);
    if (written == 1)
        return PortState::Written;
    Close();
    return Failed(written < 0 ? WriteErrorToErrno(written) : EIO);
}

bool FtdiWriter::Refuse(int error)
{
    Failed(error);
    return false;
}

PortState FtdiWriter::Failed(int error)
{
    lastError_ = error;
    retry_.Failed(RetryPacer::Clock::now());
    return PortState::Unavailable;
}

int FtdiWriter::OpenErrorToErrno(int code)
{
    switch (code) {
    case -3:  // no such chip
        return ENODEV;
    case -4:  // the device cannot be opened: nearly always its permissions (see the udev rule)
    case -8:  // its product name cannot be read: the same
    case -9:  // its serial number cannot be read: the same
        return EACCES;
    case -5:  // another program holds the interface
        return EBUSY;
    case -11:
    case -13:  // a malformed address
        return EINVAL;
    default:
        return EIO;
    }
}

int FtdiWriter::WriteErrorToErrno(int code)
{
    // libftdi gives -666 for a chip it no longer has, and -1 for any failed transfer.
    return code == -666 ? ENODEV : EIO;
}
