#pragma once
// The grid's vertical scroll bar. Following playback through a long sequence
// moves its value up to 60 times a second, mostly by less than a pixel of the
// handle; a plain QScrollBar repaints itself, and the group box behind it, at
// every change. This one repaints only when what it shows has changed, and paints
// opaquely so that nothing behind it repaints with it.

#include <QScrollBar>

class StepScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit StepScrollBar(QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What a paint shows that a new value may change: where the handle is and whether
    // the bar stands at either end.
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;

    Look shown_;
};
