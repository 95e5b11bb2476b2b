#include "window/StartingSettings.h"

#include "core/SystemError.h"
#include "patterns/ConfigFolder.h"

#include <random>

namespace {

std::string CannotRemember(int error)
{
    return "the network outputs cannot be remembered: " + SystemErrorText(error);
}

// This run sends under a CID of its own and keeps nothing: the saver says why.
StartingSettings Unkept(int error)
{
    std::random_device random;
    StartingSettings starting;
    starting.network.cid = NewCid(random);
    starting.save = [error](const NetworkSettings&) { return error; };
    starting.problem = CannotRemember(error);
    return starting;
}

} // namespace

StartingSettings LoadStartingSettings()
{
    return LoadStartingSettings(MakeConfigFolder);
}

StartingSettings LoadStartingSettings(const ConfigFolderMaker& makeFolder)
{
    std::string folder;
    if (const int error = makeFolder(folder); error != 0)
        return Unkept(error);
    ReadNetworkSettings read;
    if (const int error = ReadNetworkSettingsIn(folder, read); error != 0)
        return Unkept(error);
    StartingSettings starting;
    starting.network = std::move(read.settings);
    starting.save = [folder](const NetworkSettings& settings) { return SaveNetworkSettings(folder, settings); };
    if (!read.hasCid) {
        // No file yet, or one without a CID: this installation's CID is made now, and kept.
        std::random_device random;
        starting.network.cid = NewCid(random);
        if (const int error = starting.save(starting.network); error != 0)
            starting.problem = CannotRemember(error);
    }
    return starting;
}
