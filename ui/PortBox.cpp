#include "ui/PortBox.h"

#include <QAbstractItemView>
#include <QSignalBlocker>
#include <QtConcurrent/QtConcurrentRun>

PortBox::PortBox(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            emit picked(index);
    });
    // The result is handed over here, on the window's thread: the worker touches no widget.
    connect(&search_, &QFutureWatcher<std::vector<DevicePort>>::finished, this, [this] {
        searching_ = false;
        emit devicesFound(search_.result());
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

void PortBox::Show(const std::vector<PortListEntry>& entries, int chosen)
{
    const QSignalBlocker quiet(this);
    // The items are made again only when they changed: the model shows the list again
    // after every pick, from inside the box's own signal.
    if (entries != shown_) {
        shown_ = entries;
        clear();
        for (const PortListEntry& entry : entries) {
            addItem(QString::fromStdString(entry.name));
            if (!entry.hint.empty())
                setItemData(count() - 1, QString::fromStdString(entry.hint), Qt::ToolTipRole);
        }
        // Names longer than the box show whole when it drops down.
        view()->setMinimumWidth(view()->sizeHintForColumn(0) + 2 * view()->frameWidth());
    }
    setCurrentIndex(chosen);
}
