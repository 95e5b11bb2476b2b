#pragma once
// One line of the port list as every face shows it, and the port the user picked.

#include "playback/PortAddress.h"

#include <string>

// The port the user picked in the port list.
struct PortChoice {
    std::string name;     // as the list shows it: "LPT1", "ttyACM0 serial"
    PortAddress address;  // what playback opens
};

struct PortListEntry {
    // A port plays; the other two are actions that leave the chosen port as it was.
    enum class Kind { Port, AddNetworkOutput, RemoveNetworkOutput };
    Kind kind = Kind::Port;
    std::string name;
    std::string hint;     // the system's description, an output's address; "" for none
    PortAddress address;  // for a port only

    bool operator==(const PortListEntry&) const = default;
};
