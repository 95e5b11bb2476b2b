#pragma once
// The port list as the window model fills it: each entry by its name, with its hint
// as the item's tooltip, and the chosen one current. A pick is reported by its index;
// the model decides what it means. The devices are looked for on a worker thread, so
// neither the window's appearance nor a drop-down waits for USB: once when the window
// first shows, and again each time the list drops down.

#include "playback/DevicePorts.h"
#include "window/PortListEntry.h"

#include <QComboBox>
#include <QFutureWatcher>

#include <functional>
#include <vector>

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
    // Shows the model's entries with `chosen` current, without reporting it as a pick.
    void Show(const std::vector<PortListEntry>& entries, int chosen);

    void showPopup() override;
    // The chosen entry's name as the closed box shows it in `width` pixels: cut in the
    // middle where it is too long (its hint shows it whole).
    QString ClosedText(int width) const;

signals:
    // The list is about to drop down: the model lists what is there now.
    void opening();
    // The user made another entry current: a port, or Add or Remove.
    void picked(int index);
    // A search ended with these devices, on the window's thread.
    void devicesFound(const std::vector<DevicePort>& devices);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<PortListEntry> shown_;
    QFutureWatcher<std::vector<DevicePort>> search_;
    // Until the search's result is handed on: the future alone counts as done before that.
    bool searching_ = false;
    bool searchAgain_ = false;
};
