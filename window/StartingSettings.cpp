#include "window/StartingSettings.h"

#include "core/SystemError.h"
#include "patterns/ConfigFolder.h"

#include <random>

namespace {

std::string CannotRemember(const std::string& why)
{
    return "the network outputs cannot be remembered: " + why;
}

// This run sends under a CID of its own and keeps nothing: the saver says why.
StartingSettings Unkept(const std::string& why)
{
    std::random_device random;
    StartingSettings starting;
    starting.network.cid = NewCid(random);
    starting.save = [why](const NetworkSettings&) { return why; };
    starting.problem = CannotRemember(why);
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
        return Unkept(SystemErrorText(error));
    ReadNetworkSettings read;
    if (const int error = ReadNetworkSettingsIn(folder, read); error != 0)
        return Unkept(SystemErrorText(error));
    if (read.refusal != ReadNetworkSettings::Refusal::None)
        return Unkept(WhyLeftAlone(read.refusal));
    StartingSettings starting;
    starting.network = std::move(read.settings);
    starting.save = [folder](const NetworkSettings& settings) {
        const int error = SaveNetworkSettings(folder, settings);
        return error == 0 ? std::string() : SystemErrorText(error);
    };
    if (!read.hasCid) {
        // No file yet, or one without a CID: this installation's CID is made now, and kept.
        std::random_device random;
        starting.network.cid = NewCid(random);
        if (const std::string why = starting.save(starting.network); !why.empty())
            starting.problem = CannotRemember(why);
    }
    return starting;
}
