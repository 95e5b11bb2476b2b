#pragma once
// Tells a listening screen reader what changed in a step grid: the focused cell as the
// cursor moves, the cells that turned on or off, and that the rows in view are others
// after a scroll or a change of the table's size. It follows the grid's signals and
// speaks through the grid's table interface, a few times a second at most; while
// nothing listens, a signal costs one check of QAccessible::isActive().

#include "ui/AccessibleEventPacer.h"

#include <QObject>

#include <cstdint>
#include <vector>

class StringGrid;

class StepGridAnnouncer : public QObject {
public:
    // A child of the grid, so it goes with it.
    explicit StepGridAnnouncer(StringGrid& grid);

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
    std::vector<std::uint8_t> StepBytesInView(const RowWindow& window) const;

    StringGrid& grid_;
    AccessibleEventPacer pacer_;
    bool rowsPending_ = false;
    bool cellsPending_ = false;
    bool focusPending_ = false;
    RowWindow announcedWindow_;
    std::vector<std::uint8_t> announcedBytes_;
    // The cell last announced as focused; none (column 0) after the grid lost the focus.
    int announcedFocusColumn_ = 0;
    int announcedFocusRow_ = 0;
};
