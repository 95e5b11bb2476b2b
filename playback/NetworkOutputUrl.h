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
// The one name an output goes by, in the port list, on the message line and in
// --list-ports: "E1.31 192.168.1.50 u1", "Art-Net lights.local:6455 u0 ch9" (a port
// that is not the protocol's own, a start channel other than 1). Two outputs differ in
// their names unless only their level or rate cap differs.
std::string NetworkOutputName(const NetworkAddress& address);
// What is wrong with the settings, in words for the user; "" when they can be used.
std::string NetworkAddressProblem(const NetworkAddress& address);
