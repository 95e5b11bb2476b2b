#include "ui/StatusLamp.h"

#include <QPainter>

#include <algorithm>

StatusLamp::StatusLamp(QWidget* parent)
    : QWidget(parent)
{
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
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    // A 12-pixel circle centred in the lamp's 12 x 17 cell, where the symbol font's dot would sit.
    const int diameter = std::min(width(), height());
    painter.drawEllipse(QRectF((width() - diameter) / 2.0, (height() - diameter) / 2.0 + 1, diameter, diameter).adjusted(0.5, 0.5, -0.5, -0.5));
}
