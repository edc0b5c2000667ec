#pragma once

// The description a list screen gives its data table: the columns in display order, buttons,
// row colour rules, switches, paging values and callbacks. The screen builds it once and hands
// it to the table as a shared object; the table's holder, its views and the settings dialog read
// and change that same object.
//
// Descriptions are not generic over the row record: callbacks receive a TableRow (its record
// through row.as<R>()); onRow<R> adapts a typed callback. A column reads its cells through its
// typed accessor (recordColumn<R>); a column without one (as the server or the stored settings
// give them) reads its key as a slash path into the row's JSON map.
//
// Part of it (page size, row height, colour rules, column order, widths and visibility) is
// stored per table: toJson writes that settings object, fromJson reads it back.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/app/table/table_row.h"
#include "core/base/base_filter.h"
#include "core/base/json.h"
#include "core/base/string_extensions.h"
#include "core/base/value_label_items.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"

class QObject;

namespace his {

enum class EnumTableType {
    basic,  // columns without a width are 150 wide; the table scrolls sideways
    full,   // columns without a width share the table's width
};

enum class EnumTableColumnType {
    checkbox, string, date, time, datetime, dropdown, action, status, category, barcode, rowIndex,
    admitTime, autoComplete, currency, statusText, html, avatar, countDown,
};

enum class TableSummaryFunction { sum, avg, max };

enum class TableAlignment { start, center, end, spaceBetween, spaceAround, spaceEvenly };

// "EnumTableType.full", "EnumTableColumnType.statusText", "TableSummaryFunction.avg".
std::string enumText(EnumTableType value);
std::string enumText(EnumTableColumnType value);
std::string enumText(TableSummaryFunction value);

// A view a description builds for the table: a widget, which the table takes over.
using TableRowView = std::function<QObject*(const TableRow& row)>;
using TableRowCallback = std::function<void(const TableRow& row)>;
// A column's typed accessor: the cell's value (toCellValue), null for none.
using TableCellReader = std::function<Json(const TableRow& row)>;

// A typed row callback: called with the row's record when the row holds an R.
template <class R, class F> TableRowCallback onRow(F f) {
    return [f = std::move(f)](const TableRow& row) {
        if (const R* record = row.as<R>()) f(*record);
    };
}

// Text style of text-like cells; what is not given follows the theme.
struct TableTextStyle {
    std::optional<double> size;
    std::optional<int> weight;
    std::optional<Argb> color;
};

// One button: of a row, of an action column, or of the table's title line (no row).
struct AppTableCellActionMeta {
    double width = 0;
    double height = 0;
    double iconSize = 0;
    TableRowCallback onTap;            // an empty row for a table-level button
    std::optional<Argb> color;         // none: the theme's action colour
    std::optional<uint> icon;          // a code point of the icon font; none: the edit icon
    std::optional<std::string> label;  // a text button, also offered in the row menu
    bool enabled = true;               // false: shown in the row menu, not chosen
    std::optional<std::string> tooltip;  // a translation key shown on the row menu's entry
};

// One row colour rule over the row's JSON map.
struct AppTableRowColorCondition {
    std::optional<std::string> key;  // a column key (slash path)
    Json value;                      // text, number or flag; null for none
    std::optional<Argb> selectedColor;
    std::optional<std::string> operation;  // "eq", "gr", "le", "after", "inn", any case
    std::string label;

    // Whether the rule holds for a row's map. Only numbers compare as greater or less; a rule
    // without a key never holds.
    bool isTrue(const Json& rowValues) const;
    // Whether the rule holds for the value of its key's cell (null: none).
    bool holdsFor(const Json& cell) const;

    // {"key", "value", "selectedColor" (ARGB integer or null), "operation", "label"}.
    Json toJson() const;
    // Throws RecordReadError on a wrong type.
    static AppTableRowColorCondition fromJson(const Json& json);
};


struct AppTableColumnMeta {
    // The column's identity in the stored settings, the header search, the sort and the server's
    // filter terms; without `read`, also the slash path its cells read in the row's map. "" for
    // action and check-box columns.
    std::string key;
    TableCellReader read;  // the typed accessor (recordColumn)
    std::string label;  // a translation key
    EnumTableColumnType type = EnumTableColumnType::string;
    TextCodeTable labels{{}};  // value → label
    ColorTable colors{{}};     // value → colour
    std::optional<double> width;  // none: as wide as its label and cells need (at most 320 px)
    bool editable = true;
    bool sortable = false;
    TableRowView cellBuilder;    // replaces the cell kind
    std::function<QString(const TableRow& row)> cellText;  // the text shown, made from the row
    AutocompleteSearch search;   // the editor of an autoComplete column
    std::optional<std::vector<DropdownItem>> options;  // a dropdown column's choices
    std::optional<std::vector<AppTableCellActionMeta>> actions;  // an action column's buttons
    std::optional<TableTextStyle> style;
    bool required = false;
    std::optional<TableSummaryFunction> summary;
    bool show = true;
    std::optional<std::vector<AppTableColumnMeta>> children;  // sub-columns under the label
    bool disableSearch = false;
    std::optional<std::string> searchObj;  // filter obj in place of the key's first part
    std::optional<std::string> searchKey;  // filter key in place of the part after the slash
    bool obscureText = false;
    // The cells are identifiers shown as they were typed (a DICOM AE title "CT_MAIN"), no codes
    // to label.
    bool identifiers = false;
    std::function<QObject*()> header;  // shown in place of the label

    // {"key", "label", "width" (number or null), "required", "show"}.
    Json toJson() const;
    // Also accepts "obscureText" (true, false or null). Throws RecordReadError on a wrong type.
    static AppTableColumnMeta fromJson(const Json& json);

    // The cell's value for a row: through `read`, else the key's path in the row's map; null for none.
    Json valueOf(const TableRow& row) const;
};

// A typed accessor: `read` (a function or a member pointer) of the row's record as R; null for
// rows of another kind.
template <class R, class F> TableCellReader cellReader(F read) {
    return [read = std::move(read)](const TableRow& row) -> Json {
        const R* record = row.as<R>();
        return record ? toCellValue(std::invoke(read, *record)) : Json();
    };
}

// A column that shows its key's value and is never edited.
AppTableColumnMeta readOnlyColumn(std::string key, std::string label,
                                  EnumTableColumnType type = EnumTableColumnType::string,
                                  std::optional<double> width = std::nullopt);
// A read-only text column shown masked: first character, one "*" per character between, last.
AppTableColumnMeta maskedColumn(std::string key, std::string label);

// A read-only column of records R whose cells read the record through `read`:
//     recordColumn<Patient>("code", "Patient_ID", &Patient::code)
//     recordColumn<MergeRequest>("primaryPatient/age", "Age", [](const MergeRequest& r) { return ...; })
// The key stays the column's name in the stored settings and the filter terms.
template <class R, class F>
AppTableColumnMeta recordColumn(std::string key, std::string label, F read,
                                EnumTableColumnType type = EnumTableColumnType::string,
                                std::optional<double> width = std::nullopt) {
    AppTableColumnMeta column = readOnlyColumn(std::move(key), std::move(label), type, width);
    column.read = cellReader<R>(std::move(read));
    return column;
}
// The same, masked as maskedColumn.
template <class R, class F> AppTableColumnMeta maskedRecordColumn(std::string key, std::string label, F read) {
    AppTableColumnMeta column = maskedColumn(std::move(key), std::move(label));
    column.read = cellReader<R>(std::move(read));
    return column;
}

// A column under its number, which names it in the stored settings.
struct NumberedColumn {
    int number = 0;
    AppTableColumnMeta column;
};
using TableColumns = std::vector<NumberedColumn>;

// The column with that number, or null.
const AppTableColumnMeta* findColumn(const TableColumns& columns, int number);
// The column (or sub-column) with that key, or null.
const AppTableColumnMeta* findColumnByKey(const TableColumns& columns, std::string_view key);

// The value under `key` of a row: read by the table's first column of that key that has a typed
// accessor, else the key's path in the row's map (a rule or a grouping over a key no column
// reads); null for none.
Json tableCellValue(const TableRow& row, const TableColumns& columns, std::string_view key);

// The colour of the first rule that holds for the row and has a colour.
std::optional<Argb> rowConditionColor(const std::vector<AppTableRowColorCondition>& conditions,
                                      const Json& rowValues);
std::optional<Argb> rowConditionColor(const std::vector<AppTableRowColorCondition>& conditions,
                                      const TableRow& row, const TableColumns& columns);

struct AppTableMeta {
    EnumTableType type = EnumTableType::full;
    TableColumns columns;  // in display order
    std::function<void(const TableRows& checked)> onChangeChecked;
    std::vector<AppTableCellActionMeta> actions;  // the title line's buttons
    TableAlignment actionsAlignment = TableAlignment::end;
    bool editable = false;  // with onUpdate, the row menu offers Edit and Save
    double rowHeight = 34;
    std::function<std::vector<AppTableCellActionMeta>(const TableRow& row)> rowActions;
    TableRowCallback onDoubleTap;
    TableRowCallback onLongPress;
    std::function<void(const Json& values)> onCreate;  // a saved inline new row
    std::function<void(const std::string& id, const Json& values)> onUpdate;
    TableRowCallback onTap;
    std::optional<std::string> tableKey;  // names the stored settings ("TABLE-" + key)
    TablePageSource fetch;                // none: the rows are the ones handed to the table
    bool showSearch = true;
    bool showPagination = true;
    bool showSummary = false;
    std::shared_ptr<BaseFilter> filter;  // the initial filter; the table's holder fills this object
    std::function<void(const BaseFilter& filter)> onFilterChanged;
    std::optional<std::vector<AppTableRowColorCondition>> conditions;
    std::optional<DropdownItem> groupBy;  // label: the column's label, value: its key
    TableRowView expandedBuilder;
    // The header of a group (the item's label: the grouping column's label, value: the group
    // value as text); null keeps the standard header.
    std::function<QObject*(const DropdownItem& group)> groupHeaderBuilder;
    // Paging values of a screen that pages by itself.
    std::optional<int> page;
    std::optional<int> totalCount;
    std::optional<int> totalPage;
    std::function<void(int page)> onChangePage;
    int itemCount = 10;
    std::function<void(int count)> onChangeItemCount;
    std::optional<std::string> auditPath;
    bool hideToolbar = false;
    // The header's fill, a colour given as data (its labels then in the text on the brand
    // colour); none: the theme's surface.
    std::optional<Argb> headerFill;

    // The stored settings: {"itemCount", "rowHeight" (always with a fraction), "conditions" (or
    // null), "columns": {"<number>": column}} with the columns in display order.
    Json toJson() const;
    // A description with only the stored values; every other field keeps its default. Throws
    // RecordReadError when a value has the wrong type.
    static AppTableMeta fromJson(const Json& json);
};

// A full table of 10 rows of 34 with the search row and paging, and no summary.
std::shared_ptr<AppTableMeta> pagedTableMeta(TableColumns columns);

} // namespace his
