#include "ui/AccessibleStepGrid.h"

#include "ui/AccessibleFactory.h"
#include "core/StepTable.h"
#include "ui/StepGridAnnouncer.h"
#include "ui/StringGrid.h"
#include "window/WindowTexts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <map>
#include <utility>

// The table an assistive technology sees is the window of step rows in view, not the
// whole table: a table holds up to 2^31 - 1 rows, and Qt numbers a table's children
// row by row in an int, which overflows at about 238 million rows of nine cells. So
// row index 0 is the top row in view, the row count is the rows in view (a partly shown
// bottom row included, as the grid paints it), and each row header says the step's own
// number in full. The header row is not a row of it: its cells are the column headers.
//
// Children: the nine column headers first, then the cells of the rows in view, row by
// row. Cells are made when asked for and kept only while their rows are in view; a cell
// names its step, not its place, so it never shows another step's state.

namespace {

QString OnOff(bool on)
{
    return StringGrid::tr(GridCellValue(on));
}

// The rows in view and the table's size: when either moved, cells made before may lie
// out of view or past the table's end.
struct ShownRows {
    int topRow;
    int rows;
    int rowCount;
    bool operator==(const ShownRows&) const = default;
};

ShownRows ShownRowsOf(const StringGrid& grid)
{
    return {grid.TopRow(), grid.StepRowsInView(), grid.Table().RowCount()};
}

class AccessibleStepGrid;

AccessibleStepGrid* TableOf(const StringGrid* grid);

// One cell of the grid: a column header (step row 0), a row header (column 0) or a
// channel cell.
class AccessibleGridCell final : public QAccessibleInterface, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
public:
    AccessibleGridCell(StringGrid* grid, int stepRow, int column)
        : grid_(grid)
        , stepRow_(stepRow)
        , column_(column)
    {
    }

    bool isValid() const override
    {
        return grid_ && column_ < grid_->Table().ColCount() && stepRow_ < grid_->Table().RowCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override { return grid_ ? QAccessible::queryAccessibleInterface(grid_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QAccessible::Role role() const override
    {
        if (stepRow_ == 0)
            return QAccessible::ColumnHeader;
        return column_ == 0 ? QAccessible::RowHeader : QAccessible::Cell;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (stepRow_ == 0)
            return kind == QAccessible::Name ? ColumnTitle(column_) : QString();
        if (column_ == 0)
            return kind == QAccessible::Name ? QString::fromStdString(GridRowName(stepRow_)) : QString();
        if (kind == QAccessible::Name || kind == QAccessible::Value)
            return OnOff(IsOn());
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect bounds = grid_->CellBounds(column_, stepRow_);
        if (bounds.isEmpty())
            return {};
        return QRect(grid_->viewport()->mapToGlobal(bounds.topLeft()), bounds.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        if (!grid_->isEnabled())
            state.disabled = true;
        if (!grid_->isVisible() || rect().isEmpty())
            state.invisible = true;
        if (stepRow_ == 0 || column_ == 0)
            return state;
        state.checkable = true;
        state.checked = IsOn();
        state.focusable = true;
        state.selectable = true;
        state.multiSelectable = true;
        state.selected = isSelected();
        state.focused = grid_->hasFocus() && grid_->FocusedCell() == std::pair{column_, stepRow_};
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // QAccessibleActionInterface: a channel cell's one action turns it on or off, under
    // the name screen readers look for before they say a cell's new state.
    QStringList actionNames() const override
    {
        if (!isValid() || stepRow_ == 0 || column_ == 0)
            return {};
        return {QString::fromLatin1(kToggleActionName)};
    }
    QString localizedActionName(const QString& action) const override { return action; }
    QString localizedActionDescription(const QString&) const override { return {}; }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        return action == QLatin1String(kToggleActionName) ? QStringList{QStringLiteral("Space")} : QStringList{};
    }
    void doAction(const QString& action) override
    {
        if (action == QLatin1String(kToggleActionName) && actionNames().contains(action))
            grid_->ToggleCell(column_, stepRow_);
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override
    {
        if (!isValid() || stepRow_ == 0 || column_ == 0)
            return false;
        return grid_->Selection().Contains(column_, stepRow_);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return column_; }
    int rowIndex() const override
    {
        if (!isValid() || stepRow_ == 0)
            return -1;
        const int index = stepRow_ - grid_->TopRow();
        return index >= 0 && index < grid_->StepRowsInView() ? index : -1;
    }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // In the words the Windows face uses too.
    static QString ColumnTitle(int column)
    {
        return column == 0 ? StringGrid::tr("Step") : QString::fromStdString(GridColumnName(column));
    }

private:
    bool IsOn() const { return grid_->Table().ChannelLit(column_, stepRow_); }

    QPointer<StringGrid> grid_;
    const int stepRow_;
    const int column_;
};

class AccessibleStepGrid final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit AccessibleStepGrid(StringGrid* grid)
        : QAccessibleWidget(grid, QAccessible::Table)
        // The cells made for rows now out of view go at once, listened to or not.
        , forgetOnMove_(QObject::connect(grid, &StringGrid::RowsMoved, grid, [this] { ForgetCellsOutOfView(); }))
    {
    }

    ~AccessibleStepGrid() override
    {
        QObject::disconnect(forgetOnMove_);
        ForgetCells();
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return columnCount() * (1 + rowCount()); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        const int columns = columnCount();
        if (index < columns)
            return Cell(0, index);
        return cellAt(index / columns - 1, index % columns);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Qt's interfaces give their parts only through non-const calls.
        QAccessibleInterface* const asked = const_cast<QAccessibleInterface*>(child);
        QAccessibleTableCellInterface* const cell = asked ? asked->tableCellInterface() : nullptr;
        if (!cell || asked->parent() != this)
            return -1;
        if (child->role() == QAccessible::ColumnHeader)
            return cell->columnIndex();
        const int row = cell->rowIndex();
        return row < 0 ? -1 : (1 + row) * columnCount() + cell->columnIndex();
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const auto [column, row] = Grid().MouseToCell(Grid().viewport()->mapFromGlobal(QPoint(x, y)));
        if (column < 0)
            return nullptr;
        return Cell(row, column);
    }

    QAccessibleInterface* focusChild() const override
    {
        if (!Grid().hasFocus())
            return nullptr;
        const auto [column, row] = Grid().FocusedCell();
        return Grid().CellBounds(column, row).isEmpty() ? nullptr : Cell(row, column);
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    int columnCount() const override { return Grid().Table().ColCount(); }
    int rowCount() const override { return Grid().StepRowsInView(); }
    QString columnDescription(int column) const override
    {
        return column >= 0 && column < columnCount() ? AccessibleGridCell::ColumnTitle(column) : QString();
    }
    QString rowDescription(int row) const override { return row >= 0 && row < rowCount() ? QString::fromStdString(GridRowName(Grid().TopRow() + row)) : QString(); }

    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return Cell(Grid().TopRow() + row, column);
    }

    int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        const CellRect selection = Grid().Selection();
        const int top = std::max(selection.top, Grid().TopRow());
        const int bottom = std::min(selection.bottom, Grid().TopRow() + rowCount() - 1);
        for (int row = top; row <= bottom; ++row) {
            for (int column = selection.left; column <= selection.right; ++column)
                cells.append(Cell(row, column));
        }
        return cells;
    }
    // The selection is a rectangle of channel cells, never a whole row or column of the table.
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    // Qt calls this for every change of the table told to a listener: the reset after a
    // scroll and the data change after a fill. A cell names its step, not its place, so
    // the ones still in view stay right; dropping them would take the focused cell from
    // under a screen reader.
    void modelChange(QAccessibleTableModelChangeEvent*) override { ForgetCellsOutOfView(); }

    // The cell of `stepRow` (0: the column headers) and `column`, made when first asked for.
    QAccessibleInterface* Cell(int stepRow, int column) const
    {
        const ShownRows shown = ShownRowsOf(Grid());
        if (shown != cellsShown_) {
            ForgetCellsOutOfView();
            cellsShown_ = shown;
        }
        const auto [place, made] = cells_.try_emplace({stepRow, column});
        if (made)
            place->second = QAccessible::registerAccessibleInterface(new AccessibleGridCell(&Grid(), stepRow, column));
        return QAccessible::accessibleInterface(place->second);
    }

    // Qt's cache owns the cells once registered; they go from it here, so none lingers
    // for rows no longer in view or cut off the table. A cell still in view stays, the
    // focused one too: a screen reader keeps hold of the focused cell while the player
    // scrolls the rows under it.
    void ForgetCellsOutOfView() const
    {
        const int top = Grid().TopRow();
        const int end = top + Grid().StepRowsInView();
        for (auto it = cells_.begin(); it != cells_.end();) {
            const int stepRow = it->first.first;
            if (stepRow == 0 || (stepRow >= top && stepRow < end)) {
                ++it;
            } else {
                QAccessible::deleteAccessibleInterface(it->second);
                it = cells_.erase(it);
            }
        }
    }

    void ForgetCells() const
    {
        for (const auto& [place, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

private:
    StringGrid& Grid() const { return *static_cast<StringGrid*>(widget()); }

    // (step row, column) -> the cell's id in Qt's cache, for the rows shown as cellsShown_.
    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
    mutable ShownRows cellsShown_{0, -1, 0};
    QMetaObject::Connection forgetOnMove_;
};

QList<QAccessibleInterface*> AccessibleGridCell::columnHeaderCells() const
{
    if (!isValid() || stepRow_ == 0)
        return {};
    return {TableOf(grid_)->Cell(0, column_)};
}

QList<QAccessibleInterface*> AccessibleGridCell::rowHeaderCells() const
{
    // The step number's own cell names its row too: Qt's AT-SPI bridge asks the row's
    // first cell for the row's header.
    if (!isValid() || stepRow_ == 0)
        return {};
    return {TableOf(grid_)->Cell(stepRow_, 0)};
}

AccessibleStepGrid* TableOf(const StringGrid* grid)
{
    return static_cast<AccessibleStepGrid*>(QAccessible::queryAccessibleInterface(const_cast<StringGrid*>(grid)));
}

QAccessibleInterface* MakeAccessibleStepGrid(const QString& className, QObject* object)
{
    if (className == QLatin1String(StringGrid::staticMetaObject.className()) && object->isWidgetType())
        return new AccessibleStepGrid(static_cast<StringGrid*>(object));
    return nullptr;
}

} // namespace

void MakeStepGridAccessible(StringGrid& grid)
{
    InstallAccessibleFactoryOnce<MakeAccessibleStepGrid>();
    new StepGridAnnouncer(grid);
}
