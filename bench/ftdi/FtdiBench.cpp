// Time per write to an FT232R emulated with umockdev: what the emulator and libusb
// cost a step, for scale beside a real chip's USB frame. Runs under umockdev's
// preload (make bench starts it so). No target: the emulator is not the device.

#include "bench/Bench.h"
#include "playback/linux/FtdiWriter.h"
#include "support/EmulatedFtdiChip.h"

#include <cstdio>

int main()
{
    using Clock = std::chrono::steady_clock;
    constexpr int kWrites = 5000;
    EmulatedFtdiChip chip;
    FtdiWriter writer("s:0x0403:0x6001:A9XK2");
    writer.Open([] { return false; });
    std::vector<double> microseconds;
    microseconds.reserve(kWrites);
    int failed = 0;
    for (int i = 0; i < kWrites; ++i) {
        const auto before = Clock::now();
        if (writer.Write(static_cast<std::uint8_t>(i)) != PortState::Written)
            ++failed;
        microseconds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
    }
    writer.Close();
    std::printf("== ftdi\n");
    std::printf("FTDI write through the emulator, %d writes (%d failed, %zu bytes reached the chip): p50 %.0f us, p99 %.0f us, max %.0f us "
                "(informational)\n",
                kWrites, failed, chip.Pins().size(), bench::Percentile(microseconds, 0.50), bench::Percentile(microseconds, 0.99),
                bench::Largest(microseconds));
    return failed == 0 ? 0 : 1;
}
