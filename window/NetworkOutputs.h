#pragma once
// The network outputs the user keeps, remembered for the next run, and the one given
// for this run only (--output), with the forms that add and remove kept ones.
//
// Several windows may keep outputs in one file: each add and remove is saved as a
// change to the file as it stands (see NetworkSettings.h), and the list is read again
// whenever the port list opens, so each window sees what the others added and loses
// what they removed. Changes that could not be saved stay in this window, on top of
// the file, and are saved with the next change.
//
// A form's test flash lights the eight channels of what was typed for about a second.
// The form keeps its writer while it is open, making a new one only when what is typed
// changes, so a host name looked up once serves every later press; an output held since
// the last run is flashed through its own writer, as a second writer under the same
// CID would mix its sequence numbers with the first's.

#include "playback/PortAddress.h"
#include "playback/PortWriter.h"
#include "window/NetworkSettings.h"
#include "window/WindowView.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NetworkOutputs {
public:
    // Saves the changes into the file as it stands and returns what it holds then, or why
    // it could not; with no changes it only reads the file again.
    using Saver = std::function<SavedNetworkSettings(const std::vector<NetworkOutputChange>& changes)>;
    using PortOpener = std::function<std::shared_ptr<PortWriter>(const PortAddress& address)>;
    // The writer that holds `output`'s stream now and may be flashed from the window's
    // thread, or none.
    using HeldWriter = std::function<std::shared_ptr<PortWriter>(const NetworkAddress& output)>;
    // How long a test flash shows before the output lets go.
    static constexpr std::chrono::milliseconds kFlashHold{1000};

    NetworkOutputs(WindowView& view, PortOpener flashTo, HeldWriter heldWriter);

    // Without settings given, none are remembered.
    void Use(NetworkSettings settings, Saver save);
    // Reads the file again: outputs other windows added come, those they removed go.
    void Refresh();
    const std::vector<NetworkAddress>& Kept() const { return settings_.outputs; }
    const std::optional<NetworkAddress>& RunOutput() const { return runOutput_; }
    void SetRunOutput(const NetworkAddress& output) { runOutput_ = output; }

    // Asks for a new output in the network output's form: the output typed (kept once
    // only, however often it is added), or nothing when the user cancels.
    std::optional<NetworkAddress> Add();
    // Asks which kept output to forget: the output forgotten, or nothing.
    std::optional<NetworkAddress> Remove();

private:
    // Saves the changes not saved yet; "" or why they could not be.
    std::string Save();
    std::string Flash(const NetworkAddress& output);

    WindowView& view_;
    PortOpener flashTo_;
    HeldWriter heldWriter_;
    // The file as last read, and this window's changes not in it yet; settings_ is both.
    NetworkSettings fileSettings_;
    std::vector<NetworkOutputChange> unsaved_;
    NetworkSettings settings_;
    // None until settings are given: the changes then stay in this window only.
    Saver save_;
    std::optional<NetworkAddress> runOutput_;
    // The open form's writer for the test flash, and what it was made for.
    std::shared_ptr<PortWriter> flashWriter_;
    NetworkAddress flashAddress_;
};
