#pragma once
// The network outputs the user keeps, remembered for the next run, and the one given
// for this run only (--output), with the forms that add and remove kept ones. A form's
// test flash lights the eight channels of what was typed, once.

#include "playback/PortAddress.h"
#include "playback/PortWriter.h"
#include "window/NetworkSettings.h"
#include "window/WindowView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NetworkOutputs {
public:
    // Keeps the outputs for the next run: "", or why they could not be kept.
    using Saver = std::function<std::string(const NetworkSettings& settings)>;
    using PortOpener = std::function<std::shared_ptr<PortWriter>(const PortAddress& address)>;

    NetworkOutputs(WindowView& view, PortOpener flashTo);

    // Without settings given, none are remembered.
    void Use(NetworkSettings settings, Saver save);
    const std::vector<NetworkAddress>& Kept() const { return settings_.outputs; }
    const std::optional<NetworkAddress>& RunOutput() const { return runOutput_; }
    void SetRunOutput(const NetworkAddress& output) { runOutput_ = output; }

    // Asks for a new output in the network output's form: the output typed (kept once
    // only, however often it is added), or nothing when the user cancels.
    std::optional<NetworkAddress> Add();
    // Asks which kept output to forget: the output forgotten, or nothing.
    std::optional<NetworkAddress> Remove();

private:
    void Save();
    std::string Flash(const NetworkAddress& output);

    WindowView& view_;
    PortOpener flashTo_;
    NetworkSettings settings_;
    Saver save_ = [](const NetworkSettings&) { return std::string(); };
    std::optional<NetworkAddress> runOutput_;
};
