/*
 * Checks how the port list orders its entries and holds on to the chosen port while devices and
 * network outputs come and go. Each test builds one list, feeds it whole new sets of devices or
 * outputs, and compares the entry names and the chosen port after each change. State carries over
 * from call to call within a test, so the indexes passed to Pick only make sense against the list
 * as the calls before left it.
 */
#include "window/PortListModel.h"

#include "playback/NetworkOutputUrl.h"
#include "window/NetworkOutputForm.h"

#include "window/WindowTexts.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Name, hint and address all derive from the one argument, so "ttyACM0" gives "ttyACM0 serial" at
// /dev/ttyACM0, and devices with different arguments can be told apart by any of them.
DevicePort Serial(const std::string& name)
{
    return {name + " serial", "a board on " + name, SerialAddress{"/dev/" + name}, "/dev/" + name};
}

const NetworkAddress kLights{NetworkProtocol::E131, "192.168.1.50", 0, 1, 1, 255, 40};
const NetworkAddress kStrip{NetworkProtocol::ArtNet, "strip.local", 0, 0, 9, 128, 25};
const NetworkAddress kStage{NetworkProtocol::E131, "stage.local", 0, 7, 1, 255, 40};

// Flattens the list to its names in order, so one comparison catches a missing, extra or misplaced
// entry, including those that add or remove an output.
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
    EXPECT_EQ(Names(list), (std::vector<std::string>{"LPT1", "LPT2", "LPT3", kAddNetworkOutput}));
    EXPECT_EQ(list.ChosenPort().name, "LPT1");
    list.ShowDevices({Serial("ttyACM0"), Serial("ttyUSB0")});
    EXPECT_EQ(Names(list), (std::vector<std::string>{"LPT1", "LPT2", "LPT3", "ttyACM0 serial", "ttyUSB0 serial", kAddNetworkOutput}));
    EXPECT_EQ(list.Entries()[3].hint, "a board on ttyACM0");
    // Indexes count from 0, so 2 is LPT3, whose address below is ParallelAddress{3}.
    EXPECT_EQ(list.Pick(2), PortListModel::Picked::Port);
    list.ShowDevices({});
    EXPECT_EQ(list.ChosenPort().address, PortAddress(ParallelAddress{3}));
    // Only indexes 0 to 3 exist now: three parallel ports and the entry that adds an output. An
    // index outside them must leave the choice at 2.
    EXPECT_EQ(list.Pick(7), PortListModel::Picked::Nothing);
    EXPECT_EQ(list.Pick(-1), PortListModel::Picked::Nothing);
    EXPECT_EQ(list.Chosen(), 2);
}

TEST(PortListModelTest, AChosenDeviceStaysChosenWhereverItMovesAndWhenItGoes)
{
    PortListModel list;
    list.ShowDevices({Serial("ttyACM0"), Serial("ttyUSB0")});
    // Three parallel ports and ttyACM0 take 0 to 3, so 4 is ttyUSB0.
    list.Pick(4);
    // Found again after another device: the choice moves with it.
    list.ShowDevices({Serial("ttyACM1"), Serial("ttyACM0"), Serial("ttyUSB0")});
    EXPECT_EQ(list.ChosenPort().name, "ttyUSB0 serial");
    EXPECT_EQ(list.Chosen(), 5);
    // Unplugged: still listed and chosen, so playing to it retries until it is back.
    list.ShowDevices({Serial("ttyACM1")});
    EXPECT_EQ(Names(list), (std::vector<std::string>{"LPT1", "LPT2", "LPT3", "ttyACM1 serial", "ttyUSB0 serial", kAddNetworkOutput}));
    EXPECT_EQ(list.ChosenPort().address, PortAddress(SerialAddress{"/dev/ttyUSB0"}));
    // The hint has to come from the entry kept earlier, since the devices just shown no longer
    // include ttyUSB0.
    EXPECT_EQ(list.Entries()[4].hint, "a board on ttyUSB0");
    // Once another port is chosen, a device that went is no longer listed.
    list.Pick(0);
    // The same devices are shown again because the departed one is checked for only after a
    // refresh that follows the new choice.
    list.ShowDevices({Serial("ttyACM1")});
    EXPECT_EQ(Names(list), (std::vector<std::string>{"LPT1", "LPT2", "LPT3", "ttyACM1 serial", kAddNetworkOutput}));
}

TEST(PortListModelTest, NetworkOutputsComeLastWithTheEntriesThatAddAndRemoveThem)
{
    const std::string lights = NetworkOutputName(kLights);
    const std::string strip = NetworkOutputName(kStrip);
    const std::string stage = NetworkOutputName(kStage);
    PortListModel list;
    // Each step: what happens, then the whole list and the port chosen after it.
    struct Step {
        const char* what;
        // May hold expectations of its own, such as what Pick returned.
        std::function<void()> run;
        std::vector<std::string> names;
        // The port still chosen, which picking the add or remove entry must not change.
        std::string chosen;
    };
    // All steps act on the same list, each starting from what the one before left, so they can't
    // be reordered or dropped singly. ShowNetworkOutputs takes the kept outputs, then the one for
    // this run; an output in both, like kStage, is listed once. The third argument names an output
    // removed here, which lets go of the choice and falls back to LPT1.
    const Step steps[] = {
        {"two outputs kept", [&] { list.ShowNetworkOutputs({kLights, kStrip}, std::nullopt); },
         {"LPT1", "LPT2", "LPT3", lights, strip, kAddNetworkOutput, kRemoveNetworkOutput}, "LPT1"},
        {"an output picked", [&] { EXPECT_EQ(list.Pick(4), PortListModel::Picked::Port); },
         {"LPT1", "LPT2", "LPT3", lights, strip, kAddNetworkOutput, kRemoveNetworkOutput}, strip},
        {"Add picked", [&] { EXPECT_EQ(list.Pick(5), PortListModel::Picked::AddNetworkOutput); },
         {"LPT1", "LPT2", "LPT3", lights, strip, kAddNetworkOutput, kRemoveNetworkOutput}, strip},
        {"Remove picked", [&] { EXPECT_EQ(list.Pick(6), PortListModel::Picked::RemoveNetworkOutput); },
         {"LPT1", "LPT2", "LPT3", lights, strip, kAddNetworkOutput, kRemoveNetworkOutput}, strip},
        {"a device found", [&] { list.ShowDevices({Serial("ttyACM0")}); },
         {"LPT1", "LPT2", "LPT3", "ttyACM0 serial", lights, strip, kAddNetworkOutput, kRemoveNetworkOutput}, strip},
        {"another output removed", [&] { list.ShowNetworkOutputs({kStrip}, std::nullopt); },
         {"LPT1", "LPT2", "LPT3", "ttyACM0 serial", strip, kAddNetworkOutput, kRemoveNetworkOutput}, strip},
        // Removed in another window, it stays while chosen, as a device that went does; it
        // is no longer kept, so there is nothing to remove.
        {"the chosen output removed elsewhere", [&] { list.ShowNetworkOutputs({}, std::nullopt); },
         {"LPT1", "LPT2", "LPT3", "ttyACM0 serial", strip, kAddNetworkOutput}, strip},
        {"the chosen output removed here", [&] { list.ShowNetworkOutputs({}, std::nullopt, kStrip); },
         {"LPT1", "LPT2", "LPT3", "ttyACM0 serial", kAddNetworkOutput}, "LPT1"},
        {"an output for this run", [&] { list.ShowNetworkOutputs({}, kStage); EXPECT_TRUE(list.ChooseAddress(kStage)); },
         {"LPT1", "LPT2", "LPT3", "ttyACM0 serial", stage, kAddNetworkOutput}, stage},
        {"the run's output kept too", [&] { list.ShowNetworkOutputs({kLights, kStage}, kStage); },
         {"LPT1", "LPT2", "LPT3", "ttyACM0 serial", lights, stage, kAddNetworkOutput, kRemoveNetworkOutput}, stage},
        {"kept no more, still this run's", [&] { list.ShowNetworkOutputs({kLights}, kStage); },
         {"LPT1", "LPT2", "LPT3", "ttyACM0 serial", lights, stage, kAddNetworkOutput, kRemoveNetworkOutput}, stage},
        {"an address not listed", [&] { EXPECT_FALSE(list.ChooseAddress(kStrip)); },
         {"LPT1", "LPT2", "LPT3", "ttyACM0 serial", lights, stage, kAddNetworkOutput, kRemoveNetworkOutput}, stage},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(Names(list), step.names);
        EXPECT_EQ(list.ChosenPort().name, step.chosen);
        // The chosen index must land on a port even right after the add or remove entry was
        // picked.
        EXPECT_EQ(list.Entries()[static_cast<std::size_t>(list.Chosen())].kind, PortListModel::Entry::Kind::Port);
    }
    // An output's hint is its name and address in full; playback opens it by its address.
    EXPECT_EQ(list.Entries()[4].hint, NetworkOutputHint(kLights));
    // The last step asked for an address that isn't listed, and the refusal left kStage chosen.
    EXPECT_EQ(list.ChosenPort().address, PortAddress(kStage));
}
