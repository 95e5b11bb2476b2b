/*
 * A proxy style answers the tooltip wake-up delay itself and forwards every other hint.
 */
#include "ui/ImmediateToolTipStyle.h"

#include <QApplication>

void ImmediateToolTipStyle::Install()
{
    // The application takes ownership of the style, so nothing here deletes it.
    if (qobject_cast<ImmediateToolTipStyle*>(QApplication::style()) == nullptr)
        QApplication::setStyle(new ImmediateToolTipStyle);
}

int ImmediateToolTipStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return kHintPauseMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
