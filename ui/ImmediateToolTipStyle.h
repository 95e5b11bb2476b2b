#pragma once
// Tooltips appear as soon as the pointer rests on a control, instead of after
// the usual pause: the hints say what each unlabelled button does.

#include <QProxyStyle>

class ImmediateToolTipStyle : public QProxyStyle {
    Q_OBJECT

public:
    static constexpr int kHintPauseMs = 1;

    // Puts the style on the application once; the look stays the platform's own.
    static void Install();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
