#pragma once
// What the port list offers: "LPT1" to "LPT3", then the serial boards and FTDI
// chips the system has, each by a short name with the system's description as
// its hint, and which of them is chosen. The same rules for every face: the
// devices are found again and again, and the chosen one must stay chosen.

#include "playback/DevicePort.h"
#include "window/WindowView.h"

#include <string>
#include <vector>

class PortListModel {
public:
    struct Entry {
        std::string name;
        std::string hint;  // "" for the parallel ports
        PortAddress address;
    };

    PortListModel();

    const std::vector<Entry>& Entries() const { return entries_; }
    int Chosen() const { return chosen_; }
    // Ignored outside the list.
    void Choose(int index);
    PortChoice ChosenPort() const;

    // Puts the devices just found after the parallel ports. A chosen device that has
    // gone stays listed and chosen: playing to it retries until it is back.
    void ShowDevices(const std::vector<DevicePort>& devices);

private:
    std::vector<Entry> entries_;
    int chosen_ = 0;
};
