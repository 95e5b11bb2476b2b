#include "ui/PortBox.h"

#include "window/MiddleCut.h"

#include <QAbstractItemView>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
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
    emit opening();
    QComboBox::showPopup();
}

QString PortBox::ClosedText(int width) const
{
    const QFontMetrics metrics = fontMetrics();
    return QString::fromStdString(CutInTheMiddle(currentText().toStdString(), [&metrics, width](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text)) <= width;
    }));
}

void PortBox::paintEvent(QPaintEvent*)
{
    // As QComboBox paints itself, with the name cut to the room its style gives the text.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The style draws the label a pixel in from each side.
    option.currentText = ClosedText(room.width() - 2);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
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
