#pragma once
// Tells a listening screen reader what changed in a step grid: the focused cell as the
// cursor moves, the cells that turned on or off, and that the rows in view are others
// after a scroll or a change of the table's size. It follows the grid's signals and
// speaks through the grid's table interface, a few times a second at most; while
// nothing listens, a signal costs one check of QAccessible::isActive().
//
// The grid's scroll bar is paced with the rest: Qt tells its every new value, up to
// 60 a second while the grid follows the player, straight from QScrollBar. Those go
// through one filter of Qt's accessibility updates, which holds them back and has the
// announcer tell the scroll bar's value once a gap.

#include "ui/AccessibleEventPacer.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <vector>

class QAccessibleEvent;
class StringGrid;

class StepGridAnnouncer : public QObject {
public:
    // A child of the grid, so it goes with it.
    explicit StepGridAnnouncer(StringGrid& grid);
    ~StepGridAnnouncer() override;

private:
    // The window of rows the table shows: while it stays the same, a cell keeps its index.
    struct RowWindow {
        int topRow = 0;
        int rows = -1;
        bool operator==(const RowWindow&) const = default;
    };

    void Request(bool& pending);
    void Announce();
    void AnnounceCellChanges();
    void AnnounceFocus();
    void AnnounceScrollValue();
    // Qt's accessibility updates pass here first, once an announcer exists.
    static void FilterUpdate(QAccessibleEvent* event);
    static void PassOn(QAccessibleEvent* event);
    std::vector<std::uint8_t> StepBytesInView(const RowWindow& window) const;

    StringGrid& grid_;
    AccessibleEventPacer pacer_;
    bool rowsPending_ = false;
    bool cellsPending_ = false;
    bool focusPending_ = false;
    bool scrollPending_ = false;
    // The scroll bar whose value events this announcer paces.
    QPointer<QObject> scrollBar_;
    RowWindow announcedWindow_;
    std::vector<std::uint8_t> announcedBytes_;
    // The cell last announced as focused; none (column 0) after the grid lost the focus.
    int announcedFocusColumn_ = 0;
    int announcedFocusRow_ = 0;
};
