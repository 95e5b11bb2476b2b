#include "ui/StatusLamp.h"

#include "ui/AccessibleFactory.h"
#include "window/WindowTexts.h"

#include "ui/AccessibleEventPacer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {

// What a screen reader hears of a lamp: a read-only check box, checked while its channel
// is on, with "on" or "off" as its value. Not an indicator: Qt's AT-SPI bridge gives that
// role as "unknown", which a screen reader passes over; a check box it reads as on or off.
class AccessibleLamp final : public QAccessibleWidget {
public:
    explicit AccessibleLamp(StatusLamp* lamp)
        : QAccessibleWidget(lamp, QAccessible::CheckBox)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State lampState = QAccessibleWidget::state();
        lampState.readOnly = true;
        lampState.checkable = true;
        lampState.checked = Lamp()->IsOn();
        return lampState;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return QString::fromUtf8(LampValue(Lamp()->IsOn()));
        return QAccessibleWidget::text(kind);
    }

private:
    const StatusLamp* Lamp() const { return static_cast<const StatusLamp*>(widget()); }
};

QAccessibleInterface* MakeAccessibleLamp(const QString& className, QObject* object)
{
    if (className == QLatin1String(StatusLamp::staticMetaObject.className()) && object->isWidgetType())
        return new AccessibleLamp(static_cast<StatusLamp*>(object));
    return nullptr;
}

} // namespace

StatusLamp::StatusLamp(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    InstallAccessibleFactoryOnce<MakeAccessibleLamp>();
}

void StatusLamp::SetOn(bool on)
{
    const QColor wanted = on ? kOn : kOff;
    if (wanted == color_)
        return;
    const bool wasOn = IsOn();
    color_ = wanted;
    update();
    // Only when a screen reader listens: the lamps change up to 60 times a second.
    if (QAccessible::isActive()) {
        if (!announcer_) {
            // A reader that starts listening finds the lamp as it was until now.
            announcer_ = new AccessibleEventPacer([this] { AnnounceState(); }, this);
            announcedOn_ = wasOn;
        }
        announcer_->Request();
    }
}

void StatusLamp::AnnounceState()
{
    // On and off again since the last announcement is no change to speak of.
    if (IsOn() == announcedOn_ || !QAccessible::isActive())
        return;
    announcedOn_ = IsOn();
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void StatusLamp::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(0, 0, Picture());
}

const QPixmap& StatusLamp::Picture()
{
    QPixmap& picture = color_ == kOn ? lit_ : dark_;
    const qreal ratio = devicePixelRatioF();
    // Drawn anew on a screen of another pixel ratio, so it stays sharp.
    if (!picture.isNull() && picture.devicePixelRatio() == ratio)
        return picture;
    picture = QPixmap(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(palette().color(QPalette::Window));
    // The parent alone, without its children (this lamp among them), where the lamp stands.
    if (QWidget* behind = parentWidget())
        behind->render(&picture, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    // A 12-pixel circle centred in the lamp's 12 x 17 cell, where the symbol font's dot would sit.
    const int diameter = std::min(width(), height());
    painter.drawEllipse(QRectF((width() - diameter) / 2.0, (height() - diameter) / 2.0 + 1, diameter, diameter).adjusted(0.5, 0.5, -0.5, -0.5));
    return picture;
}

void StatusLamp::ForgetPictures()
{
    lit_ = QPixmap();
    dark_ = QPixmap();
}

void StatusLamp::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        ForgetPictures();
    QWidget::changeEvent(event);
}

void StatusLamp::moveEvent(QMoveEvent* event)
{
    ForgetPictures();
    QWidget::moveEvent(event);
}

void StatusLamp::resizeEvent(QResizeEvent* event)
{
    ForgetPictures();
    QWidget::resizeEvent(event);
}
