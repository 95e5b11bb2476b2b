/*
 * Keeps one flat list of entries and the index of the chosen one. ShowDevices and
 * ShowNetworkOutputs change the source lists, then Rebuild makes the flat list anew from them.
 * Since that shifts indexes, the choice is carried across by address and looked up again. The
 * chosen index is only ever set to a Port entry, so ChosenPort needs no check.
 */
#include "window/PortListModel.h"

#include "playback/NetworkOutputUrl.h"
#include "window/NetworkOutputForm.h"
#include "window/WindowTexts.h"

#include <algorithm>

namespace {

constexpr int kFixedPorts = static_cast<int>(kParallelPorts.size());

} // namespace

PortListModel::PortListModel()
{
    Rebuild(kParallelPorts.front());
}

PortChoice PortListModel::ChosenPort() const
{
    const Entry& entry = entries_[static_cast<std::size_t>(chosen_)];
    return {entry.name, entry.address};
}

PortListModel::Picked PortListModel::Pick(int index)
{
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return Picked::Nothing;
    switch (entries_[static_cast<std::size_t>(index)].kind) {
    case Entry::Kind::Port:
        chosen_ = index;
        return Picked::Port;
    case Entry::Kind::AddNetworkOutput:
        return Picked::AddNetworkOutput;
    case Entry::Kind::RemoveNetworkOutput:
        return Picked::RemoveNetworkOutput;
    }
    return Picked::Nothing;
}

bool PortListModel::ChooseAddress(const PortAddress& address)
{
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&address](const Entry& entry) {
        // The add and remove entries hold a default-made address, so the kind is tested too, lest
        // one of them pass for a port.
        return entry.kind == Entry::Kind::Port && entry.address == address;
    });
    if (found == entries_.end())
        return false;
    chosen_ = static_cast<int>(found - entries_.begin());
    return true;
}

bool PortListModel::DeviceChosen() const
{
    // Relies on Rebuild placing devices right after the fixed ports: with three fixed ports and
    // two devices, indexes 3 and 4 are devices. Ask before devices_ changes, while it still
    // matches entries_.
    return chosen_ >= kFixedPorts && chosen_ < kFixedPorts + static_cast<int>(devices_.size());
}

void PortListModel::ShowDevices(const std::vector<DevicePort>& devices)
{
    const Entry chosen = entries_[static_cast<std::size_t>(chosen_)];
    const bool deviceChosen = DeviceChosen();
    devices_.clear();
    for (const DevicePort& device : devices)
        devices_.push_back({Entry::Kind::Port, device.name, device.description, device.address});
    const bool stillThere = std::any_of(devices_.begin(), devices_.end(), [&chosen](const Entry& entry) { return entry.address == chosen.address; });
    // Without the deviceChosen test, a chosen parallel port or network output would be added here
    // as a device and listed twice.
    if (deviceChosen && !stillThere)
        devices_.push_back(chosen);
    Rebuild(chosen.address);
}

void PortListModel::ShowNetworkOutputs(const std::vector<NetworkAddress>& kept, const std::optional<NetworkAddress>& runOutput,
                                       const std::optional<NetworkAddress>& removedHere)
{
    const PortAddress chosen = ChosenPort().address;
    const auto listed = [this](const NetworkAddress& output) {
        return std::find(networkOutputs_.begin(), networkOutputs_.end(), output) != networkOutputs_.end();
    };
    networkOutputs_ = kept;
    removable_ = !kept.empty();
    // The lambda searches the list as it grows, so the check on the chosen output below also sees
    // the run's output and adds no duplicate.
    if (runOutput && !listed(*runOutput))
        networkOutputs_.push_back(*runOutput);
    const auto* chosenOutput = std::get_if<NetworkAddress>(&chosen);
    if (chosenOutput && !listed(*chosenOutput) && !(removedHere && *removedHere == *chosenOutput))
        networkOutputs_.push_back(*chosenOutput);
    Rebuild(chosen);
}

// The address passed in must not refer into entries_, which is emptied before the address is
// looked up; callers pass one from a copy.
void PortListModel::Rebuild(const PortAddress& chosen)
{
    entries_.clear();
    for (const ParallelAddress port : kParallelPorts)
        entries_.push_back({Entry::Kind::Port, port.Name(), "", port});
    entries_.insert(entries_.end(), devices_.begin(), devices_.end());
    for (const NetworkAddress& output : networkOutputs_)
        entries_.push_back({Entry::Kind::Port, NetworkOutputName(output), NetworkOutputHint(output), output});
    entries_.push_back({Entry::Kind::AddNetworkOutput, kAddNetworkOutput, "", {}});
    if (removable_)
        entries_.push_back({Entry::Kind::RemoveNetworkOutput, kRemoveNetworkOutput, "", {}});
    // Where the chosen port is no longer listed (an output removed), the first port takes its place.
    chosen_ = 0;
    ChooseAddress(chosen);
}
