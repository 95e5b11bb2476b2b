// The lights firmware on a simulated ATmega328P: it says it is ready, then sets
// the documented pins to every byte it receives.

#include <simavr/avr_ioport.h>
#include <simavr/avr_uart.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// One simulated ATmega328P with the firmware loaded, for the whole test program: simavr
// has no way to free a simulator, so it lives as long as the program, and each test
// starts it afresh with a reset, as the board's reset button would.
struct Simulator {
    static constexpr std::uint32_t kClock = 16'000'000;

    Simulator()
        : avr(avr_make_mcu_by_name("atmega328p"))
    {
        if (!avr)
            throw std::runtime_error("no simulated atmega328p");
        avr_init(avr);
        if (elf_read_firmware(RAVELON_FIRMWARE_ELF, &firmware) != 0)
            throw std::runtime_error("cannot read " RAVELON_FIRMWARE_ELF);
        avr_load_firmware(avr, &firmware);
        avr->frequency = kClock;
        // What the board sends is collected here, not printed.
        std::uint32_t flags = 0;
        avr_ioctl(avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
        flags &= ~static_cast<std::uint32_t>(AVR_UART_FLAG_STDIO);
        avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
        avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), Heard, this);
    }

    static Simulator& One()
    {
        static Simulator simulator;
        return simulator;
    }

    static void Heard(avr_irq_t*, std::uint32_t value, void* simulator)
    {
        static_cast<Simulator*>(simulator)->sent.push_back(static_cast<std::uint8_t>(value));
    }

    avr_t* avr;
    elf_firmware_t firmware{};
    std::vector<std::uint8_t> sent;
};

struct SimulatedBoard : ::testing::Test {
    static constexpr std::uint32_t kClock = Simulator::kClock;
    // Longer than one byte at 115200 baud (about 1400 cycles) and the firmware's handling of it.
    static constexpr avr_cycle_count_t kOneByte = 4'000;

    SimulatedBoard()
        : simulator(Simulator::One())
        , avr(simulator.avr)
        , sent(simulator.sent)
    {
        avr_reset(avr);
        sent.clear();
    }

    void Run(avr_cycle_count_t cycles)
    {
        const avr_cycle_count_t until = avr->cycle + cycles;
        while (avr->cycle < until) {
            const int state = avr_run(avr);
            ASSERT_NE(state, cpu_Crashed);
            ASSERT_NE(state, cpu_Done);
        }
    }

    void Receive(std::uint8_t value) { avr_raise_irq(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT), value); }

    avr_ioport_state_t Port(char name)
    {
        avr_ioport_state_t state{};
        avr_ioctl(avr, AVR_IOCTL_IOPORT_GETSTATE(name), &state);
        return state;
    }

    // The lights as the documented pins show them: bits 0-5 on PB0-PB5, bits 6-7 on PD6-PD7.
    std::uint8_t Lights()
    {
        return static_cast<std::uint8_t>((Port('B').port & 0x3F) | (Port('D').port & 0xC0));
    }

    Simulator& simulator;
    avr_t* avr;
    std::vector<std::uint8_t>& sent;
};

} // namespace

TEST_F(SimulatedBoard, SaysItIsReadyOnceAndDrivesItsEightPinsAsOutputs)
{
    Run(kClock / 100);  // 10 ms
    EXPECT_EQ(sent, std::vector<std::uint8_t>{'R'});
    EXPECT_EQ(Port('B').ddr & 0x3F, 0x3F);
    EXPECT_EQ(Port('D').ddr & 0xC0, 0xC0);
    EXPECT_EQ(Port('D').ddr & 0x03, 0) << "the serial pins are left to the UART";
}

TEST_F(SimulatedBoard, EveryByteReceivedAppearsOnThePins)
{
    Run(kClock / 100);
    // Counting down from 255 and wrapping, so each byte changes pins on both ports.
    for (int i = 0; i < 256; ++i) {
        const auto value = static_cast<std::uint8_t>(255 - i);
        Receive(value);
        Run(kOneByte);
        ASSERT_EQ(Lights(), value) << "byte " << int(value);
    }
    EXPECT_EQ(sent.size(), 1u) << "the board only listens after it is ready";
}
