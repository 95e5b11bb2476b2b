#include "window/PortListModel.h"

#include <gtest/gtest.h>

namespace {

DevicePort Serial(const std::string& name)
{
    return {name + " serial", "a board on " + name, SerialAddress{"/dev/" + name}, "/dev/" + name};
}

std::vector<std::string> Names(const PortListModel& list)
{
    std::vector<std::string> names;
    for (const PortListModel::Entry& entry : list.Entries())
        names.push_back(entry.name);
    return names;
}

} // namespace

TEST(PortListModelTest, ParallelPortsComeFirstAndDevicesFollowAsFound)
{
    PortListModel list;
    EXPECT_EQ(Names(list), (std::vector<std::string>{"LPT1", "LPT2", "LPT3"}));
    EXPECT_EQ(list.ChosenPort().name, "LPT1");
    list.ShowDevices({Serial("ttyACM0"), Serial("ttyUSB0")});
    EXPECT_EQ(Names(list), (std::vector<std::string>{"LPT1", "LPT2", "LPT3", "ttyACM0 serial", "ttyUSB0 serial"}));
    EXPECT_EQ(list.Entries()[3].hint, "a board on ttyACM0");
    list.Choose(2);
    list.ShowDevices({});
    EXPECT_EQ(list.ChosenPort().address, PortAddress(ParallelAddress{3}));
    list.Choose(7);
    EXPECT_EQ(list.Chosen(), 2);
}

TEST(PortListModelTest, AChosenDeviceStaysChosenWhereverItMovesAndWhenItGoes)
{
    PortListModel list;
    list.ShowDevices({Serial("ttyACM0"), Serial("ttyUSB0")});
    list.Choose(4);
    // Found again after another device: the choice moves with it.
    list.ShowDevices({Serial("ttyACM1"), Serial("ttyACM0"), Serial("ttyUSB0")});
    EXPECT_EQ(list.ChosenPort().name, "ttyUSB0 serial");
    EXPECT_EQ(list.Chosen(), 5);
    // Unplugged: still listed and chosen, so playing to it retries until it is back.
    list.ShowDevices({Serial("ttyACM1")});
    EXPECT_EQ(Names(list), (std::vector<std::string>{"LPT1", "LPT2", "LPT3", "ttyACM1 serial", "ttyUSB0 serial"}));
    EXPECT_EQ(list.ChosenPort().address, PortAddress(SerialAddress{"/dev/ttyUSB0"}));
    EXPECT_EQ(list.Entries()[4].hint, "a board on ttyUSB0");
}
