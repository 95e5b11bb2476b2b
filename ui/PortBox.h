#pragma once
// The port list: "LPT1" to "LPT3", then the serial boards and FTDI chips present,
// each by a short name with its kind and with the system's full description as
// its hint. The devices are looked for on a worker thread, so neither the
// window's appearance nor a drop-down waits for USB: once when the window first
// shows, and again each time the list drops down.

#include "playback/DevicePorts.h"
#include "playback/PortAddress.h"
#include "window/PortListModel.h"

#include <QComboBox>
#include <QFutureWatcher>

#include <functional>
#include <optional>
#include <vector>

// The items keep their addresses as item data.
Q_DECLARE_METATYPE(PortAddress)

class PortBox : public QComboBox {
    Q_OBJECT

public:
    using DeviceFinder = std::function<std::vector<DevicePort>()>;

    explicit PortBox(QWidget* parent);
    // Waits for a search under way: it may use what the finder refers to.
    ~PortBox() override;

    // Called on a worker thread; tests give a list of their own.
    DeviceFinder findDevices = FindDevicePorts;

    // Looks for devices again; during a search, once more after it.
    void Refresh();
    // A search is under way or asked for.
    bool Searching() const { return searching_ || searchAgain_; }
    // What playback opens for the chosen item.
    PortAddress ChosenAddress() const;
    // The network outputs the user added, after the local ports, then the entries that
    // add and remove them; `chosen` is chosen when given.
    void SetNetworkOutputs(const std::vector<NetworkAddress>& outputs, const std::optional<NetworkAddress>& chosen = std::nullopt);

signals:
    // The user picked "Add network output…" or "Remove network output…"; the box has gone
    // back to the item chosen before.
    void addNetworkOutputPicked();
    void removeNetworkOutputPicked();

public:

    void showPopup() override;

private:
    void ShowDevices(const std::vector<DevicePort>& devices);

    enum class Entry { Add = 1, Remove = 2 };
    static constexpr int kEntryRole = Qt::UserRole + 1;
    void AddNetworkItems();
    void EntryActivated(int index);

    std::vector<NetworkAddress> networkOutputs_;
    QVariant chosenBefore_;  // the address of the last port chosen
    static constexpr int kFixedPorts = static_cast<int>(kParallelPorts.size());
    // What the list offers and which is chosen, by the rules every face follows.
    PortListModel ports_;
    QFutureWatcher<std::vector<DevicePort>> search_;
    // Until the search's result is shown: the future alone counts as done before that.
    bool searching_ = false;
    bool searchAgain_ = false;
};
