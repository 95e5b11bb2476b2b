#pragma once
// What Ravelon remembers between runs, for its network outputs only: the
// installation's CID (a random UUID, made once, by which controllers tell this sender
// from others) and the outputs the user added. Nothing in it is secret.
//
// The file is text, one item a line:
//
//   cid 6f1d3e52-8a04-4b7c-912e-55aa10203040
//   e131://192.168.1.50/1?start=1&level=255&rate=40
//
// A line that cannot be read is left out; a file without a CID gets a new one. The
// file is replaced whole, through a temporary file renamed into place, so a save that
// fails leaves the last one as it was.

#include "playback/E131Packet.h"
#include "playback/PortAddress.h"

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kNetworkSettingsFile = "network-outputs";

struct NetworkSettings {
    Cid cid{};
    std::vector<NetworkAddress> outputs;

    bool operator==(const NetworkSettings&) const = default;
};

// A version 4 (random) UUID.
Cid NewCid(std::random_device& random);
std::string CidText(const Cid& cid);
std::optional<Cid> ParseCid(std::string_view text);

std::string FormatNetworkSettings(const NetworkSettings& settings);
struct ReadNetworkSettings {
    NetworkSettings settings;
    bool hasCid = false;
};
ReadNetworkSettings ParseNetworkSettings(std::string_view text);

// Both return 0 or the system's error code. Reading reads the file only: no file reads
// as no outputs and no CID. (StartingSettings.h makes and keeps the CID.)
int ReadNetworkSettingsIn(const std::string& folder, ReadNetworkSettings& read);
int SaveNetworkSettings(const std::string& folder, const NetworkSettings& settings);
