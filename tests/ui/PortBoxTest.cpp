/*
 * Checks how the port list follows the devices plugged in. The fixture's `devices` sets which ones
 * are present, dropping the list down starts a search for them, and the names are compared only
 * after the search has ended. Choosing, playing and reading the opened address then show that a
 * listed name leads to the right port.
 */
#include "WindowFixture.h"

#include "window/NetworkOutputForm.h"

#include <QAbstractItemView>
#include <QToolButton>

namespace {

const DevicePort kUno{"ttyACM0 serial", "/dev/ttyACM0 Arduino Uno (USB 2341:0043)", SerialAddress{"/dev/ttyACM0"}, "/dev/ttyACM0"};
const DevicePort kRelays{"FT245R A9XK2 bit-bang", "FT245R in bit-bang mode, USB 0403:6001, serial number A9XK2",
                         FtdiAddress{"s:0x0403:0x6001:A9XK2"}, "/dev/bus/usb/001/004"};
const DevicePort kAdapter{"ttyUSB0 serial", "/dev/ttyUSB0 FT232R USB UART (USB 0403:6001)", SerialAddress{"/dev/ttyUSB0"}, "/dev/ttyUSB0"};

struct PortList : WindowFixture {
    PortBox& box() const { return *window->LPTBox; }

    QStringList Names() const
    {
        QStringList names;
        // The ports only: the network outputs' entries come last.
        for (int i = 0; i < box().count() && box().itemText(i) != QString::fromUtf8(kAddNetworkOutput); ++i)
            names << box().itemText(i);
        return names;
    }

    // Drops the list down, as a click on it does, and waits for the devices found then.
    void DropDown()
    {
        box().showPopup();
        // The search goes on after showPopup returns, so the list is not complete until
        // Searching() is false. The wait ends as soon as that happens and fails after 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !box().Searching(); }, 20'000));
        box().hidePopup();
    }

    void Choose(const QString& name)
    {
        const int index = box().findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        box().setCurrentIndex(index);
    }
};

} // namespace

TEST_F(PortList, ListsTheDevicesPresentAfterTheParallelPortsAndPlaysToTheChosenOne)
{
    devices->Plug({kUno, kRelays});
    DropDown();
    EXPECT_EQ(Names(), (QStringList{"LPT1", "LPT2", "LPT3", "ttyACM0 serial", "FT245R A9XK2 bit-bang"}));
    // Index 4 is the fifth entry: LPT1 to LPT3 take 0 to 2, ttyACM0 takes 3 and the FT245R comes
    // next.
    EXPECT_EQ(box().itemData(4, Qt::ToolTipRole).toString(), QString::fromStdString(kRelays.description));
    EXPECT_EQ(box().currentText(), QStringLiteral("LPT1")) << "finding devices changes no choice";

    Choose("FT245R A9XK2 bit-bang");
    Press(window->ONOFFBut);
    ASSERT_TRUE(window->Timer->IsRunning());
    EXPECT_EQ(openedPorts, std::vector<PortAddress>{kRelays.address});
    EXPECT_FALSE(box().isEnabled()) << "locked while playing, like a parallel port";
    Tick();
    EXPECT_EQ(port->Bytes().size(), 1u);
    Press(window->ONOFFBut);
}

TEST_F(PortList, DroppingDownFindsTheDevicesAgainAndKeepsAChosenOneThatWentAway)
{
    devices->Plug({kUno});
    DropDown();
    Choose("ttyACM0 serial");

    // Plug sets the whole list of devices present, so this also unplugs the Uno.
    devices->Plug({kAdapter});
    DropDown();
    EXPECT_EQ(Names(), (QStringList{"LPT1", "LPT2", "LPT3", "ttyUSB0 serial", "ttyACM0 serial"}))
        << "a board unplugged while chosen stays in the list, so playing to it waits for it to come back";
    EXPECT_EQ(box().currentText(), QStringLiteral("ttyACM0 serial"));
    EXPECT_EQ(window->Ports().ChosenPort().address, kUno.address);

    devices->Plug({});
    // Choosing another port first matters: the absent ttyACM0 is kept only while it is chosen, so
    // the next search drops it.
    Choose("LPT2");
    DropDown();
    EXPECT_EQ(Names(), (QStringList{"LPT1", "LPT2", "LPT3"}));
    EXPECT_EQ(box().currentText(), QStringLiteral("LPT2"));
    EXPECT_EQ(window->Ports().ChosenPort().address, PortAddress(ParallelAddress{2}));
}
