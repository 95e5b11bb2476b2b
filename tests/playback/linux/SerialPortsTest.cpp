#include "playback/DevicePorts.h"
#include "playback/SerialPorts.h"

#include "core/SystemError.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A small copy of the kernel's list of terminals: one terminal folder per entry,
// with a device link where there is hardware behind it.
struct FakeTerminals : ::testing::Test {
    FakeTerminals() { fs::create_directories(root / "class"); }
    ~FakeTerminals() override { fs::remove_all(root); }

    static void Write(const fs::path& file, const std::string& text)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text << '\n';
    }

    // A terminal whose device sits in `device` (below devices/).
    fs::path Terminal(const std::string& name, const std::string& device)
    {
        const fs::path terminal = root / "class" / name;
        fs::create_directories(terminal);
        if (!device.empty()) {
            fs::create_directories(root / "devices" / device);
            fs::create_directory_symlink(root / "devices" / device, terminal / "device");
        }
        return terminal;
    }

    // The kernel's consoles are the test's too: by default it has none.
    SerialFolders Folders() const
    {
        return {(root / "class").string(), "/dev", (root / "consoles").string(), (root / "active").string()};
    }

    const fs::path root = fs::temp_directory_path() / ("ravelon-tty-" + std::to_string(::getpid()));
};

} // namespace

TEST_F(FakeTerminals, ListsBoardsAndRealPortsWithWhatTheSystemKnowsOfThem)
{
    // An Uno: the terminal's device is the USB interface, one level below the USB device.
    Terminal("ttyACM0", "usb1/1-2/1-2:1.0");
    Write(root / "devices/usb1/1-2/idVendor", "2341");
    Write(root / "devices/usb1/1-2/idProduct", "0043");
    Write(root / "devices/usb1/1-2/manufacturer", "Arduino (www.arduino.cc)");
    Write(root / "devices/usb1/1-2/serial", "85734323");
    // An FTDI adapter: one more level, the usb-serial port.
    Terminal("ttyUSB0", "usb1/1-3/1-3:1.0/ttyUSB0");
    Write(root / "devices/usb1/1-3/idVendor", "0403");
    Write(root / "devices/usb1/1-3/idProduct", "6001");
    Write(root / "devices/usb1/1-3/product", "FT232R USB UART");
    // A built-in UART, and one of the kernel's empty placeholders.
    Write(Terminal("ttyS0", "platform/serial8250/tty/ttyS0") / "type", "4");
    Write(Terminal("ttyS1", "platform/serial8250/tty/ttyS1") / "type", "0");
    // Terminals with no hardware behind them.
    Terminal("tty0", "");
    Terminal("ptmx", "");

    const std::vector<DevicePort> ports = FindSerialPorts(Folders());
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0], (DevicePort{"ttyACM0 serial", "/dev/ttyACM0 Arduino (www.arduino.cc) (USB 2341:0043, serial number 85734323)",
                                    SerialAddress{"/dev/ttyACM0"}, "/dev/ttyACM0"}));
    EXPECT_EQ(ports[1], (DevicePort{"ttyS0 built-in serial port", "/dev/ttyS0", SerialAddress{"/dev/ttyS0"}, "/dev/ttyS0"}));
    EXPECT_EQ(ports[2], (DevicePort{"ttyUSB0 serial", "/dev/ttyUSB0 FT232R USB UART (USB 0403:6001)", SerialAddress{"/dev/ttyUSB0"}, "/dev/ttyUSB0"}));
}

TEST_F(FakeTerminals, NoPortsWhenNoneArePresentOrTheListIsMissing)
{
    Terminal("tty0", "");
    EXPECT_TRUE(FindSerialPorts(Folders()).empty());
    SerialFolders nowhere = Folders();
    nowhere.ttyClass = (root / "nowhere").string();
    EXPECT_TRUE(FindSerialPorts(nowhere).empty());
}

TEST_F(FakeTerminals, AKernelConsoleIsNeverOffered)
{
    Write(Terminal("ttyS0", "platform/serial8250/tty/ttyS0") / "type", "4");
    Write(Terminal("ttyS1", "platform/serial8250/tty/ttyS1") / "type", "4");
    Write(Terminal("ttyS2", "platform/serial8250/tty/ttyS2") / "type", "0");
    Terminal("ttyUSB0", "usb1/1-3/1-3:1.0/ttyUSB0");
    Terminal("tty0", "");
    // Each case: what /proc/consoles and class/tty/console/active say ("-": the file is
    // missing), then the ports offered and the consoles held back.
    struct Case {
        const char* consoles;
        const char* active;
        std::vector<std::string> offered;
        std::vector<std::string> held;
    };
    const Case cases[] = {
        {"-", "-", {"ttyS0", "ttyS1", "ttyUSB0"}, {}},
        {"ttyS0                -W- (EC  p a)    4:64", "-", {"ttyS1", "ttyUSB0"}, {"ttyS0"}},
        {"-", "tty0 ttyS1", {"ttyS0", "ttyUSB0"}, {"ttyS1"}},
        {"tty0                 -WU (EC p  )    4:1\nttyUSB0              -W- (E  p  )  188:0", "tty0",
         {"ttyS0", "ttyS1"}, {"ttyUSB0"}},
        {"ttyS0 -W- (EC p a) 4:64", "ttyS1", {"ttyUSB0"}, {"ttyS0", "ttyS1"}},
        // A console on a placeholder with no UART behind it is no port either way.
        {"ttyS2                -W- (EC  p a)    4:66", "", {"ttyS0", "ttyS1", "ttyUSB0"}, {}},
        {"", "", {"ttyS0", "ttyS1", "ttyUSB0"}, {}},
    };
    const auto names = [](const std::vector<DevicePort>& ports) {
        std::vector<std::string> found;
        for (const DevicePort& port : ports)
            found.push_back(port.node.substr(port.node.rfind('/') + 1));
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.consoles) + " | " + c.active);
        fs::remove(root / "consoles");
        fs::remove(root / "active");
        if (std::string(c.consoles) != "-")
            Write(root / "consoles", c.consoles);
        if (std::string(c.active) != "-")
            Write(root / "active", c.active);
        EXPECT_EQ(names(FindSerialPorts(Folders())), c.offered);
        EXPECT_EQ(names(FindConsoleSerialPorts(Folders())), c.held);
    }
}

TEST_F(FakeTerminals, ABoardIsUsableWhenItsDeviceFileIsThereToOpen)
{
    Write(root / "ttyACM0", "");
    const std::vector<PortReport> reports = ProbeDevicePorts({{"ttyACM0 serial", "", SerialAddress{"x"}, (root / "ttyACM0").string()},
                                                              {"ttyACM1 serial", "", SerialAddress{"y"}, (root / "ttyACM1").string()}});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].port, "ttyACM0 serial");
    EXPECT_EQ(reports[0].device, (root / "ttyACM0").string());
    EXPECT_TRUE(reports[0].usable) << reports[0].reason;
    EXPECT_FALSE(reports[1].usable);
    EXPECT_EQ(reports[1].reason, "the board is not plugged in (or was unplugged)") << "a board unplugged since it was listed";
}
