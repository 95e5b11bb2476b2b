#include "ui/PortBox.h"

#include <QAbstractItemView>
#include <QtConcurrent/QtConcurrentRun>

PortBox::PortBox(QWidget* parent)
    : QComboBox(parent)
{
    for (const ParallelAddress port : kParallelPorts)
        addItem(QString::fromStdString(port.Name()), QVariant::fromValue(PortAddress(port)));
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
        setCurrentIndex(ports_.Chosen());
    }
    // Names longer than the box show whole when it drops down.
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + 2 * view()->frameWidth());
}
