#include "ui/StepGridAnnouncer.h"

#include "core/StepTable.h"
#include "ui/StringGrid.h"

#include <QAccessible>
#include <QScrollBar>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The announcers alive, to find whose scroll bar an event is about; all on the window's thread.
std::vector<StepGridAnnouncer*>& Announcers()
{
    static std::vector<StepGridAnnouncer*> announcers;
    return announcers;
}

// The handler that was in place when the filter went in, which it passes events on to:
// none (Qt's own way to the platform), or a listener of the tests'.
QAccessible::UpdateHandler passOnTo = nullptr;

} // namespace

StepGridAnnouncer::StepGridAnnouncer(StringGrid& grid)
    : QObject(&grid)
    , grid_(grid)
    , pacer_([this] { Announce(); }, this)
{
    // Each says only that something may have changed: what did is found when announcing.
    connect(&grid, &StringGrid::RowsMoved, this, [this] { Request(rowsPending_); });
    connect(&grid, &StringGrid::CellsAltered, this, [this] { Request(cellsPending_); });
    connect(&grid, &StringGrid::FocusMoved, this, [this] { Request(focusPending_); });
    scrollBar_ = grid.verticalScrollBar();
    Announcers().push_back(this);
    // In front of whatever handles the updates now.
    if (const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(&StepGridAnnouncer::FilterUpdate);
        before != &StepGridAnnouncer::FilterUpdate)
        passOnTo = before;
}

StepGridAnnouncer::~StepGridAnnouncer()
{
    std::erase(Announcers(), this);
}

void StepGridAnnouncer::FilterUpdate(QAccessibleEvent* event)
{
    // Qt asks the handler whether or not anyone listens; without one it would stop here.
    if (!QAccessible::isActive())
        return;
    if (event->type() == QAccessible::ValueChanged) {
        for (StepGridAnnouncer* announcer : Announcers()) {
            if (announcer->scrollBar_ && event->object() == announcer->scrollBar_) {
                announcer->Request(announcer->scrollPending_);
                return;
            }
        }
    }
    PassOn(event);
}

void StepGridAnnouncer::PassOn(QAccessibleEvent* event)
{
    if (passOnTo) {
        passOnTo(event);
        return;
    }
    // Qt's own way to the platform's accessibility is taken by the filter while it stands:
    // for this one event it steps aside. (Qt tells a table of a model change before it
    // asks the handler, so a table is told twice; the grid's table takes that in its stride.)
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&StepGridAnnouncer::FilterUpdate);
}

void StepGridAnnouncer::Request(bool& pending)
{
    if (!QAccessible::isActive())
        return;
    pending = true;
    pacer_.Request();
}

void StepGridAnnouncer::Announce()
{
    if (!QAccessible::isActive())
        return;
    const RowWindow window{grid_.TopRow(), grid_.StepRowsInView()};
    if (window != announcedWindow_) {
        // Other rows in view: the cells of the rows before are gone, every index names another step.
        QAccessibleTableModelChangeEvent reset(&grid_, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
        announcedWindow_ = window;
        announcedBytes_ = StepBytesInView(window);
    } else if (cellsPending_) {
        AnnounceCellChanges();
    }
    if (focusPending_)
        AnnounceFocus();
    if (scrollPending_)
        AnnounceScrollValue();
    rowsPending_ = cellsPending_ = focusPending_ = scrollPending_ = false;
}

void StepGridAnnouncer::AnnounceScrollValue()
{
    QScrollBar* const bar = grid_.verticalScrollBar();
    QAccessibleValueChangeEvent value(bar, bar->value());
    PassOn(&value);
}

void StepGridAnnouncer::AnnounceCellChanges()
{
    // A cell or a row of them is told cell by cell; more (a fill, a file loaded, another
    // example) as one change of the table's data, rather than a flood a screen reader
    // would speak for a minute.
    constexpr int kMostCellsTold = StepTable::kChannelCount;
    const std::vector<std::uint8_t> now = StepBytesInView(announcedWindow_);
    std::vector<std::pair<int, int>> changedCells;
    for (std::size_t row = 0; row < now.size() && row < announcedBytes_.size(); ++row) {
        const unsigned changed = now[row] ^ announcedBytes_[row];
        for (int column = 1; column <= StepTable::kChannelCount; ++column) {
            if (changed & StepTable::ChannelBit(column))
                changedCells.emplace_back(static_cast<int>(row), column);
        }
    }
    announcedBytes_ = now;
    if (changedCells.size() > kMostCellsTold) {
        QAccessibleTableModelChangeEvent dataChanged(&grid_, QAccessibleTableModelChangeEvent::DataChanged);
        dataChanged.setFirstRow(changedCells.front().first);
        dataChanged.setLastRow(changedCells.back().first);
        dataChanged.setFirstColumn(1);
        dataChanged.setLastColumn(StepTable::kChannelCount);
        QAccessible::updateAccessibility(&dataChanged);
        return;
    }
    QAccessibleTableInterface* const table = QAccessible::queryAccessibleInterface(&grid_)->tableInterface();
    for (const auto& [row, column] : changedCells) {
        QAccessibleInterface* const cell = table->cellAt(row, column);
        if (!cell)
            continue;
        // Checked is the cell's state and "on"/"off" its name: both changed.
        QAccessible::State checked;
        checked.checked = true;
        QAccessibleStateChangeEvent stateChange(cell, checked);
        QAccessible::updateAccessibility(&stateChange);
        QAccessibleEvent nameChange(cell, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChange);
    }
}

void StepGridAnnouncer::AnnounceFocus()
{
    if (!grid_.hasFocus()) {
        announcedFocusColumn_ = announcedFocusRow_ = 0;
        return;
    }
    const auto [column, row] = grid_.FocusedCell();
    if (column == announcedFocusColumn_ && row == announcedFocusRow_)
        return;
    QAccessibleInterface* const cell = QAccessible::queryAccessibleInterface(&grid_)->tableInterface()->cellAt(row - grid_.TopRow(), column);
    if (!cell)
        return;
    QAccessibleEvent focus(cell, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    announcedFocusColumn_ = column;
    announcedFocusRow_ = row;
}

std::vector<std::uint8_t> StepGridAnnouncer::StepBytesInView(const RowWindow& window) const
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(window.rows, 0)));
    grid_.Table().CopyStepBytes(window.topRow, bytes);
    return bytes;
}
