/*
 * Weighs the look a new value gives against the look last painted, and drops the base class's
 * repaint when the two match.
 */
#include "ui/StepScrollBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

StepScrollBar::StepScrollBar(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StepScrollBar::sliderChange(SliderChange change)
{
    // Value changes alone can be dropped; with 1000 values over 100 pixels of travel, about nine
    // in ten leave the handle where it was.
    if (change == SliderValueChange && CurrentLook() == shown_)
        return;
    QScrollBar::sliderChange(change);
}

void StepScrollBar::paintEvent(QPaintEvent* event)
{
    // Recorded when painting, not when the value changes, so small moves add up against what is on
    // screen.
    shown_ = CurrentLook();
    // The style leaves some pixels to the background; opaque painting means filling them here.
    QPainter(this).fillRect(event->rect(), palette().window());
    QScrollBar::paintEvent(event);
}

StepScrollBar::Look StepScrollBar::CurrentLook() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    // One step off an end may leave the handle on the same pixel, so the ends are compared too.
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this), value() == minimum(),
            value() == maximum()};
}
