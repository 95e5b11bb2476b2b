#pragma once
// What every face does before its window shows: finds the user's configuration
// folder (making it where it is missing), reads the network outputs and this
// installation's CID from it, and makes the saver that keeps the outputs for the next
// run. A CID is made once and kept; where nothing can be kept, this run still sends
// under a CID of its own. A settings file that could not be read, one too large to be
// a list of outputs, and one whose CID cannot be read are never written over: the saver
// refuses, saying why, and the outputs of this run stay in memory.

#include "playback/E131Packet.h"
#include "window/NetworkSettings.h"
#include "window/NetworkOutputs.h"

#include <functional>
#include <string>

inline constexpr const char* kE131SourceName = "Ravelon";

struct StartingSettings {
    NetworkSettings network;
    // Saves a window's changes into the file as it stands, and reads it again (no changes).
    NetworkOutputs::Saver save;
    // Why the outputs cannot be remembered, for the terminal and the window; "" when they can.
    std::string problem;

    // How controllers know this installation: its CID and the program's name.
    E131Source Source() const { return E131Source{network.cid, kE131SourceName, kE131DefaultPriority}; }
};

// Finds the folder, creating it where it does not exist yet: 0, or the system's error code.
using ConfigFolderMaker = std::function<int(std::string& folder)>;

StartingSettings LoadStartingSettings();
StartingSettings LoadStartingSettings(const ConfigFolderMaker& makeFolder);
