#include "window/PortListModel.h"

#include <algorithm>

namespace {

constexpr int kFixedPorts = static_cast<int>(kParallelPorts.size());

} // namespace

PortListModel::PortListModel()
{
    for (const ParallelAddress port : kParallelPorts)
        entries_.push_back({port.Name(), "", port});
}

void PortListModel::Choose(int index)
{
    if (index >= 0 && index < static_cast<int>(entries_.size()))
        chosen_ = index;
}

PortChoice PortListModel::ChosenPort() const
{
    const Entry& entry = entries_[static_cast<std::size_t>(chosen_)];
    return {entry.name, entry.address};
}

void PortListModel::ShowDevices(const std::vector<DevicePort>& devices)
{
    const Entry chosen = entries_[static_cast<std::size_t>(chosen_)];
    entries_.resize(kFixedPorts);
    for (const DevicePort& device : devices)
        entries_.push_back({device.name, device.description, device.address});
    if (chosen_ < kFixedPorts)
        return;
    const auto found = std::find_if(entries_.begin() + kFixedPorts, entries_.end(),
                                    [&chosen](const Entry& entry) { return entry.address == chosen.address; });
    if (found == entries_.end()) {
        entries_.push_back(chosen);
        chosen_ = static_cast<int>(entries_.size()) - 1;
    } else {
        chosen_ = static_cast<int>(found - entries_.begin());
    }
}
