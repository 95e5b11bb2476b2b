#include "window/StartingSettings.h"

#include "core/SystemError.h"
#include "patterns/ConfigFolder.h"
#include "patterns/FileLock.h"
#include "window/WindowTexts.h"

#include <random>

namespace {

std::string SaveProblem(int error)
{
    if (error == LockBusyError())
        return "another Ravelon window kept " + std::string(kNetworkSettingsLock) + " locked for seconds";
    return SystemErrorText(error);
}

// This run sends under a CID of its own and keeps nothing: the saver says why. The
// outputs that could be read are offered all the same.
StartingSettings Unkept(const std::string& why, std::vector<NetworkAddress> outputs = {})
{
    std::random_device random;
    StartingSettings starting;
    starting.network.cid = NewCid(random);
    starting.network.outputs = std::move(outputs);
    starting.save = [why](const std::vector<NetworkOutputChange>&) { return SavedNetworkSettings{why, {}}; };
    starting.problem = UnrememberedOutputsText(why);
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
        return Unkept(WhyLeftAlone(read.refusal), std::move(read.settings.outputs));
    StartingSettings starting;
    starting.network = std::move(read.settings);
    if (!read.hasCid) {
        // No file yet, or one without a CID: this installation's CID is made now, and kept.
        // Another window starting at the same moment may have made one first; that one is kept.
        std::random_device random;
        starting.network.cid = NewCid(random);
        ReadNetworkSettings after;
        const int error = UpdateNetworkSettingsIn(folder, {}, starting.network.cid, after);
        if (error != 0)
            starting.problem = UnrememberedOutputsText(SaveProblem(error));
        else if (after.refusal != ReadNetworkSettings::Refusal::None)
            starting.problem = UnrememberedOutputsText(WhyLeftAlone(after.refusal));
        else
            starting.network = std::move(after.settings);
    }
    const Cid cid = starting.network.cid;
    starting.save = [folder, cid](const std::vector<NetworkOutputChange>& changes) {
        ReadNetworkSettings after;
        // A file gone since keeps this run's CID, but only a change writes it: a look writes nothing.
        const int error = UpdateNetworkSettingsIn(folder, changes, changes.empty() ? std::nullopt : std::optional(cid), after);
        if (error != 0)
            return SavedNetworkSettings{SaveProblem(error), {}};
        if (after.refusal != ReadNetworkSettings::Refusal::None)
            return SavedNetworkSettings{WhyLeftAlone(after.refusal), {}};
        return SavedNetworkSettings{"", std::move(after.settings)};
    };
    return starting;
}
