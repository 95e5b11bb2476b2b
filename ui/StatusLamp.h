#pragma once
// One status lamp: a filled circle, lime while its channel is on and red while off.
//
// While playing, the lamps change up to 60 times a second. A see-through widget
// would have the group box behind it repaint each time, frame and all; so the lamp
// paints opaquely: a picture of itself lit or dark over what lies behind it, each
// drawn once. For the same reason a screen reader hears of a change at most a few
// times a second.

#include <QColor>
#include <QPixmap>
#include <QWidget>

class AccessibleEventPacer;

class StatusLamp : public QWidget {
    Q_OBJECT

public:
    static inline const QColor kOn{0, 255, 0};
    static inline const QColor kOff{255, 0, 0};

    explicit StatusLamp(QWidget* parent = nullptr);

    QColor Color() const { return color_; }
    bool IsOn() const { return color_ == kOn; }
    void SetOn(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const QPixmap& Picture();
    void ForgetPictures();
    void AnnounceState();

    QColor color_ = kOff;
    // Lit and dark, over the backdrop; empty until first painted after a change of look.
    QPixmap lit_;
    QPixmap dark_;
    // Made when a screen reader first listens.
    AccessibleEventPacer* announcer_ = nullptr;
    bool announcedOn_ = false;
};
