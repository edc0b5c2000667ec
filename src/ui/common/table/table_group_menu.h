#pragma once

// The group-by menu of a data table's toolbar: one entry per groupable column (the holder's
// columns), a check mark at the active grouping; a choice groups the shown rows by that column,
// the active one again ends the grouping. A description's initial grouping is applied again to
// every new list of rows, after the current drawing.

#include <vector>

#include <QPointer>
#include <QToolButton>

#include "core/app/table/table_row.h"
#include "core/base/value_label_items.h"

class QMenu;

namespace his {

class AppTableProvider;

class TableGroupMenu : public QToolButton {
    Q_OBJECT
public:
    explicit TableGroupMenu(AppTableProvider* holder, QWidget* parent = nullptr);

    // The rows the table shows now; a new list brings the initial grouping back.
    void setRows(TableRows rows);
    const TableRows& rows() const { return rows_; }

    // The entries as the menu lists them, and whether each carries the check mark.
    std::vector<DropdownItem> entries() const;
    bool isChecked(const DropdownItem& entry) const;
    void openMenu();
    QMenu* menu() const;
    void choose(const DropdownItem& entry);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleInitialGrouping();

    AppTableProvider* holder_;
    TableRows rows_;
    QPointer<QMenu> menu_;
};

} // namespace his
