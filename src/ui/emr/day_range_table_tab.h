#pragma once

// The tab of the doctor's work list whose grid searches with the day range, and what its grids
// share: the numbered columns, the row-number column and the consultation action.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "core/app/table/table_meta.h"

namespace his {

class AppCard;
class AppTable;

// The grid is built in a card when the tab is first shown; a new range is taken only when it
// differs and builds the grid again (page 0), at once while shown, else when the tab is shown
// next. A tab built afresh builds its grid again every time it is shown.
class DayRangeTableTab : public QWidget {
    Q_OBJECT
public:
    using MetaFor = std::function<std::shared_ptr<AppTableMeta>(const std::string& dateRange)>;
    DayRangeTableTab(std::string dateRange, MetaFor metaFor, QWidget* parent = nullptr);

    const std::string& dateRange() const { return dateRange_; }
    AppTable* table() const { return table_; }
    void setDateRange(std::string dateRange);
    // Raising it builds the grid again (a reload).
    int reloadCount() const { return reloadCount_; }
    void reload();
    void setBuiltAfreshWhenShown(bool afresh) { afresh_ = afresh; }
    // The grid's object name (its identity); the tab's name + "Table" when none is given.
    void setTableName(QString name) { tableName_ = std::move(name); }
    // The rows of a grid that does not fetch, taken at every build.
    void setRowsFor(std::function<TableRows()> rowsFor) { rowsFor_ = std::move(rowsFor); }
    // How many times the grid was built.
    int builds() const { return builds_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTable();

    std::string dateRange_;
    MetaFor metaFor_;
    std::function<TableRows()> rowsFor_;
    QString tableName_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
    int reloadCount_ = 0;
    int builds_ = 0;
    bool stale_ = false;
    bool afresh_ = false;
};

namespace WorkListColumns {
// The columns under the numbers given, in display order.
TableColumns numbered(std::vector<std::pair<int, AppTableColumnMeta>> columns);
// "№" (or the label given), 40 wide, not searched.
AppTableColumnMeta rowNumber(std::string label = "№");
// The column with a width.
AppTableColumnMeta sized(AppTableColumnMeta column, double width);
// A status column over its colours (none: no colours).
AppTableColumnMeta status(AppTableColumnMeta column, const ColorTable* colors = nullptr);
// The column without a field in the header search.
AppTableColumnMeta unsearched(AppTableColumnMeta column);
// The column showing its codes by their labels.
AppTableColumnMeta labelled(AppTableColumnMeta column, const TextCodeTable& labels);
// A row action with the consultation glyph.
AppTableCellActionMeta consultationAction(std::string label, TableRowCallback onTap);
// A description of a grid with 34 high rows and the page bar, no summary.
std::shared_ptr<AppTableMeta> tableMeta(EnumTableType type, TableColumns columns);
} // namespace WorkListColumns

} // namespace his
