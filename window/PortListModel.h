#pragma once
// What the port list offers and which of it is chosen, for every face: "LPT1" to
// "LPT3", the serial boards and FTDI chips the system has (each by a short name,
// with the system's description as its hint), the network outputs the user added,
// the one given for this run only, then the entries that add and remove outputs.
// Devices are found again and again and outputs come and go: the chosen port stays
// chosen through all of it, but for an output the user removes in this window, whose
// place the first parallel port takes; an output another window removed stays listed
// while it is chosen, as a device that went does.

#include "playback/DevicePort.h"
#include "window/PortListEntry.h"

#include <optional>
#include <vector>

class PortListModel {
public:
    using Entry = PortListEntry;
    // What picking an entry asked for.
    enum class Picked { Nothing, Port, AddNetworkOutput, RemoveNetworkOutput };

    PortListModel();

    const std::vector<Entry>& Entries() const { return entries_; }
    int Chosen() const { return chosen_; }
    PortChoice ChosenPort() const;

    // A port picked becomes the chosen one; Add and Remove leave the choice as it was,
    // and so does an index outside the list.
    Picked Pick(int index);
    // Chooses the port listed with this address; false, and the choice unchanged, where none is.
    bool ChooseAddress(const PortAddress& address);

    // Puts the devices just found after the parallel ports. A chosen device that has
    // gone stays listed and chosen: playing to it retries until it is back.
    void ShowDevices(const std::vector<DevicePort>& devices);
    // The outputs the user keeps, then the run's own where it is not among them, then the
    // chosen one where it is neither and is not `removedHere`. Only kept outputs can be
    // removed, so the Remove entry is there only while there are some.
    void ShowNetworkOutputs(const std::vector<NetworkAddress>& kept, const std::optional<NetworkAddress>& runOutput,
                            const std::optional<NetworkAddress>& removedHere = std::nullopt);

private:
    void Rebuild(const PortAddress& chosen);
    bool DeviceChosen() const;

    std::vector<Entry> devices_;
    std::vector<NetworkAddress> networkOutputs_;
    bool removable_ = false;
    std::vector<Entry> entries_;
    int chosen_ = 0;
};
