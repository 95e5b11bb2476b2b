#include "ui/PortBox.h"

#include "ui/AccessibleFactory.h"
#include "window/MiddleCut.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Qt 6.4 tells assistive technology a list's chosen item only as its name, which a
// screen reader replaces by the list's label ("Port"), and offers no selection to read
// it from: the port chosen is never heard. Here the list is a combo box named by its
// label, whose text is the chosen entry, where a screen reader looks for a list's value.
// Pressing it drops the list down, as Qt's own does.
class AccessiblePortBox final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessiblePortBox(PortBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return Chosen();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

    // The chosen entry, as read-only text.
    QString text(int start, int end) const override { return Chosen().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Chosen().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    PortBox* Box() const { return static_cast<PortBox*>(widget()); }
    QString Chosen() const { return Box()->currentText(); }
};

QAccessibleInterface* MakeAccessiblePortBox(const QString& className, QObject* object)
{
    if (className == QLatin1String(PortBox::staticMetaObject.className()) && object->isWidgetType())
        return new AccessiblePortBox(static_cast<PortBox*>(object));
    return nullptr;
}

} // namespace

PortBox::PortBox(QWidget* parent)
    : QComboBox(parent)
{
    InstallAccessibleFactoryOnce<MakeAccessiblePortBox>();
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
