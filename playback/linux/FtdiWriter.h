#pragma once
// Steps to an FTDI chip in asynchronous bit-bang mode (FT232R, FT245R, FT232H,
// FT2232H channel A, FTDI relay cards): all eight data lines D0..D7 are outputs,
// and each step's byte sets them, with no firmware on the other side. Linux, with
// libftdi1.
//
// The chip is held open from ON to OFF, because opening it costs several USB
// transfers. A write gives up after writeTimeout instead of libftdi's five
// seconds, so a stuck chip cannot hold up stopping for long. A chip that fails
// (unplugged) is let go and opened again at most once a retry period; the steps
// meanwhile are reported Unavailable.

#include "playback/PortWriter.h"
#include "playback/RetryPacer.h"

#include <chrono>
#include <memory>
#include <string>

struct ftdi_context;

class FtdiWriter final : public PortWriter {
public:
    struct Timing {
        std::chrono::milliseconds writeTimeout{100};
        std::chrono::milliseconds retry{1000};
    };

    // `chip` as libftdi names a device: "s:0x0403:0x6001:A9XK2" (vendor, product,
    // serial number) or "i:0x0403:0x6001:0" (the first of that kind).
    FtdiWriter(std::string chip, Timing timing);
    explicit FtdiWriter(std::string chip)
        : FtdiWriter(std::move(chip), Timing{})
    {
    }
    ~FtdiWriter() override;

    PortReady Open(const std::function<bool()>& stopping) override;
    void Close() override;
    PortState Write(std::uint8_t value) override;
    int LastError() const override { return lastError_; }
    std::string Device() const override { return chip_; }

    // libftdi's failures as system error codes, for the failure messages.
    static int OpenErrorToErrno(int code);
    static int WriteErrorToErrno(int code);

private:
    bool Connect();
    PortState Failed(int error);
    bool Refuse(int error);

    struct ContextDeleter {
        void operator()(ftdi_context* context) const;
    };

    std::string chip_;
    Timing timing_;
    RetryPacer retry_;
    std::unique_ptr<ftdi_context, ContextDeleter> context_;
    bool connected_ = false;
    int lastError_ = 0;
};
