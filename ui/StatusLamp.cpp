#include "ui/StatusLamp.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

StatusLamp::StatusLamp(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StatusLamp::SetOn(bool on)
{
    const QColor wanted = on ? kOn : kOff;
    if (wanted == color_)
        return;
    color_ = wanted;
    update();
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
