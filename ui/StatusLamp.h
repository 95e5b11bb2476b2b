#pragma once
// One status lamp: a filled circle, lime while its channel is on and red while off.

#include <QColor>
#include <QWidget>

class StatusLamp : public QWidget {
    Q_OBJECT

public:
    static inline const QColor kOn{0, 255, 0};
    static inline const QColor kOff{255, 0, 0};

    explicit StatusLamp(QWidget* parent = nullptr);

    QColor Color() const { return color_; }
    void SetOn(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_ = kOff;
};
