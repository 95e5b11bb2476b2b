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
// A line this version does not understand (an output with a setting it does not know,
// a line cut short at the end of the file) is kept as it stands and written back; a file
// without a CID gets a new one. The file is replaced whole, through a temporary file
// renamed into place, so a save that fails leaves the last one as it was.
//
// Several windows may run at once on one file. Each saves only what it changed, the
// outputs it added and removed, into the file as it stands then: under a lock on a file
// of its own (network-outputs.lock), it reads the file again, applies its changes and
// replaces the file, so no window's outputs are lost to another's save.

#include "playback/E131Packet.h"
#include "playback/PortAddress.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kNetworkSettingsFile = "network-outputs";
inline constexpr std::string_view kNetworkSettingsLock = "network-outputs.lock";

struct NetworkSettings {
    Cid cid{};
    std::vector<NetworkAddress> outputs;
    // The lines this version could not read, as they stood.
    std::vector<std::string> otherLines;

    bool operator==(const NetworkSettings&) const = default;
};

// An output the user added or removed in one window, to be applied to the file as
// it stands when that window saves.
struct NetworkOutputChange {
    enum class Kind { Add, Remove };
    Kind kind = Kind::Add;
    NetworkAddress output;

    bool operator==(const NetworkOutputChange&) const = default;
};
// In order: an output added is listed once, at the end; one removed goes wherever it is.
void ApplyNetworkOutputChanges(std::vector<NetworkAddress>& outputs, const std::vector<NetworkOutputChange>& changes);

// What the file holds once a window's changes are in it, or why they could not be kept.
struct SavedNetworkSettings {
    std::string problem;       // "" when the changes were kept
    NetworkSettings settings;  // the file's, when they were
};

// A version 4 (random) UUID.
Cid NewCid(std::random_device& random);
std::string CidText(const Cid& cid);
std::optional<Cid> ParseCid(std::string_view text);

std::string FormatNetworkSettings(const NetworkSettings& settings);
struct ReadNetworkSettings {
    // Why a file that is there must not be written over: one larger than any list of
    // outputs, or one whose CID cannot be read, is not this version's to rewrite.
    enum class Refusal { None, TooLarge, CidUnreadable };
    NetworkSettings settings;
    bool hasCid = false;
    Refusal refusal = Refusal::None;
};
// Far above what a user adds by hand: a file grown past it is not Ravelon's.
inline constexpr std::int64_t kMaxNetworkSettingsSize = 1 << 20;
ReadNetworkSettings ParseNetworkSettings(std::string_view text);
// Why a file that is there is left as it is: "" for Refusal::None.
std::string WhyLeftAlone(ReadNetworkSettings::Refusal refusal);

// Both return 0 or the system's error code. Reading reads the whole file, or none of it
// where it is too large (see Refusal); no file reads as no outputs and no CID.
// (StartingSettings.h makes and keeps the CID.)
int ReadNetworkSettingsIn(const std::string& folder, ReadNetworkSettings& read);
int SaveNetworkSettings(const std::string& folder, const NetworkSettings& settings);
// Under the lock, reads the file as it stands, applies `changes` to it and replaces it,
// where that changes its outputs or where it has no CID yet and `cidIfNone` is given
// (changes are written only with a CID: give one with them).
// `after` is the file as it stands afterwards; a file refused (see Refusal) is left as
// it is, and so are its bytes where nothing changed. 0, or the system's error code
// (LockBusyError() when another process kept the lock too long).
int UpdateNetworkSettingsIn(const std::string& folder, const std::vector<NetworkOutputChange>& changes,
                            const std::optional<Cid>& cidIfNone, ReadNetworkSettings& after);
