#pragma once

// The data grid of the list screens: a title line with the table's buttons, the inline-create
// buttons, the column header (sort, resize), the rows painted by one delegate, the loading
// placeholder or the not-found view, and the legend of the row colour rules. It owns the table's
// holder; taps, the row menu and the arrow keys become calls on the holder and the description.

#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"

class QAction;
class QHBoxLayout;
class QTableView;
class QHeaderView;

namespace his {

class AppTableDelegate;
class DelayTimer;
class AppTableModel;
class TableGridView;
class TableGroupMenu;
class TableHeaderSearch;
class TablePagination;
class TableSummaryRow;

class AppTable : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        TableRows rows;
        bool showDivider = false;
        std::optional<int> height;  // the least height of the grid
        TableRow newRow;         // the add button's template
        bool isLoading = false;  // a table without fetch
        QWidget* toolbar = nullptr;
        TableReferenceSources references;
    };
    AppTable(std::shared_ptr<AppTableMeta> meta, Options options, QWidget* parent = nullptr);
    ~AppTable() override;

    AppTableProvider& holder() { return *holder_; }
    AppTableModel& model() { return *model_; }
    QTableView* view() const { return view_; }
    void setRows(TableRows rows);
    void setLoading(bool loading);
    // Cells that read their texts from elsewhere have new ones: painted again, the widths fitted again.
    void cellTextsChanged();

    // The row menu's entries for a model row (values as chosen); empty: no menu opens.
    std::vector<DropdownItem> rowMenuItems(int row) const;
    // Opens the row menu at a model row; the choice is handled when the menu closes.
    void openRowMenu(int row, const QPoint& globalPos);
    // What a closed row menu does with its choice (none: dismissed).
    void handleRowMenuChoice(int row, const std::optional<QString>& choice);

    // Hooks for the table's settings dialog and export (shown in the toolbar).
    QHBoxLayout* toolbarLayout() const { return toolbarLayout_; }

    // The header search, summary row, pagination and group menu (null where not shown).
    TableHeaderSearch* headerSearch() const { return headerSearch_; }
    TableSummaryRow* summaryRow() const { return summaryRow_; }
    TablePagination* pagination() const { return pagination_; }
    TableGroupMenu* groupMenu() const { return groupMenu_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyWidths();
    // The width the cells a column shows now need; capped: at most 320 px (a longer text is cut).
    int contentWidth(int section, bool capped = true) const;
    // The least a column given a width of its own takes: a day, a time or a status word whole.
    int leastWidth(int section) const;
    void refreshParts();
    void onHeaderClicked(int section);
    void onCellClicked(const QModelIndex& index, const QPoint& pos);
    void refreshEditors();
    void showOwnCell(int row, int section);
    void refreshExpanded();
    void onLongPress();
    // Row actions that are not enabled stay in the menu, greyed, with their tooltip.
    void disableRowActions(const TableRow& record, const QList<QAction*>& entries);

    std::unique_ptr<AppTableProvider> holder_;
    Options options_;
    AppTableModel* model_ = nullptr;
    AppTableDelegate* delegate_ = nullptr;
    QTableView* view_ = nullptr;
    QWidget* loader_ = nullptr;
    QWidget* notFound_ = nullptr;
    QWidget* legend_ = nullptr;
    QWidget* addButton_ = nullptr;
    QWidget* cancelButton_ = nullptr;
    QWidget* saveButton_ = nullptr;
    QHBoxLayout* toolbarLayout_ = nullptr;
    std::vector<bool> sortFlags_;
    bool applyingWidths_ = false;
    TableGridView* grid_ = nullptr;
    TableHeaderSearch* headerSearch_ = nullptr;
    TableSummaryRow* summaryRow_ = nullptr;
    TablePagination* pagination_ = nullptr;
    TableGroupMenu* groupMenu_ = nullptr;
    // A press held on a row (onLongPress): the row, where it started, and whether it fired.
    DelayTimer* longPress_ = nullptr;
    TableRow pressedRow_;
    QPoint pressedAt_;
    bool longPressed_ = false;
};

} // namespace his
