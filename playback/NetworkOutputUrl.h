#pragma once
// A network output written as one line, as --output takes it and the settings file
// keeps it:
//
//   e131://HOST[:PORT]/UNIVERSE[?start=N&level=L&rate=R]
//   artnet://HOST[:PORT]/PORT-ADDRESS[?start=N&level=L&rate=R]
//
// HOST is a name or an address; an IPv6 address goes in brackets. Left out, PORT is
// the protocol's own, start 1, level 255 and rate 40.

#include "playback/PortAddress.h"

#include <optional>
#include <string>
#include <string_view>

struct ParsedNetworkOutput {
    std::optional<NetworkAddress> address;
    std::string problem;  // what is wrong, when there is no address
};

ParsedNetworkOutput ParseNetworkOutput(std::string_view url);
std::string NetworkOutputUrl(const NetworkAddress& address);
// As the port list shows it: "E1.31 192.168.1.50 u1", "Art-Net lights.local u0".
std::string NetworkOutputName(const NetworkAddress& address);
// What is wrong with the settings, in words for the user; "" when they can be used.
std::string NetworkAddressProblem(const NetworkAddress& address);
