// FTDI output against an emulated FT232R (see EmulatedFtdiChip): runs under umockdev's preload.

#include "core/PinnedSteps.h"
#include "core/StepTable.h"
#include "playback/linux/FtdiPorts.h"
#include "playback/linux/FtdiWriter.h"
#include "playback/OutputThread.h"
#include "support/EmulatedFtdiChip.h"
#include "support/Eventually.h"
#include "support/TeeingPort.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace std::chrono_literals;

TEST(FtdiChips, TheEmulatedChipIsListedByItsSerialNumber)
{
    EmulatedFtdiChip chip;
    const std::vector<DevicePort> ports = FindFtdiPorts();
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].name, "FT232R A9XK2 bit-bang");
    // The form is libftdi's own: "s:" followed by vendor, product and serial number, which picks
    // out one chip even among several of the same model.
    EXPECT_EQ(ports[0].address, PortAddress(FtdiAddress{"s:0x0403:0x6001:A9XK2"}));
    EXPECT_EQ(ports[0].node, EmulatedFtdiChip::kDevice);
    EXPECT_NE(ports[0].description.find("FT232R USB UART"), std::string::npos) << ports[0].description;
}

TEST(FtdiChips, NoneListedWhenNonePresent)
{
    EXPECT_TRUE(FindFtdiPorts().empty());
}

TEST(FtdiWriter, ThePinsTakeExactlyTheStepsPlayedThroughUnplugAndReplug)
{
    EmulatedFtdiChip chip;
    // 256 steps after the header, with value v in row v + 1, so one pass puts every possible byte
    // on the pins.
    StepTable table(257);
    for (int value = 0; value < 256; ++value)
        table.ByteToStep(value, value + 1);
    auto port = std::make_shared<TeeingPort>(std::make_shared<FtdiWriter>("s:0x0403:0x6001:A9XK2", FtdiWriter::Timing{100ms, 50ms}));
    // Declared before the output thread, so it is destroyed after it: the thread reads the table's
    // bytes in place until it ends.
    const PinnedSteps pinned(table);
    OutputThread output({pinned.Bytes(), port, MakeSystemStepTimer(), 1ms, {}});

    // 300 bytes is more than the 256 steps, so playing has gone past the end and started again.
    ASSERT_TRUE(Eventually([&] { return chip.Pins().size() >= 300; }));
    EXPECT_EQ(chip.BitMode(), 0x01FF) << "asynchronous bit-bang, all eight lines outputs";

    chip.Unplug();
    ASSERT_TRUE(Eventually([&] { return output.Failures().count == 1; }));
    EXPECT_EQ(output.Failures().error, EIO) << "libftdi tells no more of a failed write than that it failed";
    // Counted after the failure and before the chip returns, so the next 100 bytes must come from
    // the reopened device.
    const std::size_t beforeReplug = chip.Pins().size();
    chip.PlugBack();
    ASSERT_TRUE(Eventually([&] { return chip.Pins().size() >= beforeReplug + 100; })) << "taken back when it returns";

    output.Stop();
    // The two records are compared after the thread has finished, since a byte still under way
    // could be in one and not yet in the other.
    ASSERT_TRUE(output.WaitUntilFinished(20s));
    EXPECT_EQ(chip.Pins(), port->Written()) << "every byte the chip took was played, in order, and nothing else";
    EXPECT_EQ(output.Failures().count, 1u);
}
