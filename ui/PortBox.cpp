#include "ui/PortBox.h"

#include "playback/NetworkOutputUrl.h"
#include "window/NetworkOutputForm.h"

#include <QAbstractItemView>
#include <QtConcurrent/QtConcurrentRun>

PortBox::PortBox(QWidget* parent)
    : QComboBox(parent)
{
    for (const ParallelAddress port : kParallelPorts)
        addItem(QString::fromStdString(port.Name()), QVariant::fromValue(PortAddress(port)));
    AddNetworkItems();
    chosenBefore_ = itemData(0);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && !itemData(index, kEntryRole).isValid())
            chosenBefore_ = itemData(index);
    });
    connect(this, &QComboBox::activated, this, &PortBox::EntryActivated);
    // The result is handed over here, on the window's thread: the worker touches no widget.
    connect(&search_, &QFutureWatcher<std::vector<DevicePort>>::finished, this, [this] {
        searching_ = false;
        ShowDevices(search_.result());
        if (searchAgain_) {
            searchAgain_ = false;
            Refresh();
        }
    });
}

PortBox::~PortBox()
{
    search_.waitForFinished();
}

void PortBox::Refresh()
{
    // Asked during a search: what it finds may be older than the question, so look once more after it.
    if (searching_) {
        searchAgain_ = true;
        return;
    }
    searching_ = true;
    search_.setFuture(QtConcurrent::run(findDevices));
}

void PortBox::showPopup()
{
    // While playing the list is disabled and cannot drop down: the chosen port stays put.
    Refresh();
    QComboBox::showPopup();
}

PortAddress PortBox::ChosenAddress() const
{
    return currentData().value<PortAddress>();
}

void PortBox::ShowDevices(const std::vector<DevicePort>& devices)
{
    // A network output chosen stays chosen; the devices' rules keep the rest.
    const QVariant chosenBefore = currentData();
    const bool networkChosen =
        chosenBefore.isValid() && std::holds_alternative<NetworkAddress>(chosenBefore.value<PortAddress>());
    ports_.Choose(currentIndex());
    ports_.ShowDevices(devices);
    {
        // Replacing the items moves the choice around; the box says nothing of it until it is put back.
        const QSignalBlocker quiet(this);
        while (count() > kFixedPorts)
            removeItem(count() - 1);
        const std::vector<PortListModel::Entry>& entries = ports_.Entries();
        for (std::size_t i = kFixedPorts; i < entries.size(); ++i) {
            addItem(QString::fromStdString(entries[i].name), QVariant::fromValue(entries[i].address));
            setItemData(count() - 1, QString::fromStdString(entries[i].hint), Qt::ToolTipRole);
        }
        AddNetworkItems();
        const int network = networkChosen ? findData(chosenBefore) : -1;
        setCurrentIndex(network >= 0 ? network : ports_.Chosen());
    }
    // Names longer than the box show whole when it drops down.
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + 2 * view()->frameWidth());
}

void PortBox::SetNetworkOutputs(const std::vector<NetworkAddress>& outputs, const std::optional<NetworkAddress>& chosen)
{
    const QVariant chosenBefore = currentData();
    {
        const QSignalBlocker quiet(this);
        for (int index = count() - 1; index >= kFixedPorts; --index) {
            const QVariant address = itemData(index);
            if (itemData(index, kEntryRole).isValid() || std::holds_alternative<NetworkAddress>(address.value<PortAddress>()))
                removeItem(index);
        }
        networkOutputs_ = outputs;
        AddNetworkItems();
    }
    int index = chosen ? findData(QVariant::fromValue(PortAddress(*chosen))) : findData(chosenBefore);
    setCurrentIndex(index >= 0 ? index : 0);
}

void PortBox::AddNetworkItems()
{
    for (const NetworkAddress& output : networkOutputs_) {
        addItem(QString::fromStdString(NetworkOutputName(output)), QVariant::fromValue(PortAddress(output)));
        setItemData(count() - 1, QString::fromStdString(NetworkOutputUrl(output)), Qt::ToolTipRole);
    }
    addItem(QString::fromUtf8(kAddNetworkOutput));
    setItemData(count() - 1, static_cast<int>(Entry::Add), kEntryRole);
    if (!networkOutputs_.empty()) {
        addItem(QString::fromUtf8(kRemoveNetworkOutput));
        setItemData(count() - 1, static_cast<int>(Entry::Remove), kEntryRole);
    }
}

void PortBox::EntryActivated(int index)
{
    const QVariant entry = itemData(index, kEntryRole);
    if (!entry.isValid())
        return;
    // The entries are no ports: the port chosen before stays chosen.
    const int before = findData(chosenBefore_);
    setCurrentIndex(before >= 0 ? before : 0);
    if (entry.toInt() == static_cast<int>(Entry::Add))
        emit addNetworkOutputPicked();
    else
        emit removeNetworkOutputPicked();
}
