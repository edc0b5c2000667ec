/*
 * Evaluates row colour rules, looks up columns and cell values by key, and turns a table's stored
 * settings into JSON and back. AppTableMeta::fromJson hands each column and rule to that type's
 * own fromJson, and the helpers above them throw RecordReadError at the first value of a wrong
 * kind, so a caller gets a complete description or none. A cell value comes from a column's typed
 * accessor where one is found, else from the row's JSON map. Rules are tried in list order, and
 * the first one that holds and has a colour decides.
 */
#include "core/app/table/table_meta.h"

#include <charconv>
#include <limits>

#include "core/base/record.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A null `actual` stands for an absent key and is reported as "missing"; a JSON null that is
// present is reported by its own type name. As this never returns, callers may dereference the
// value right after their check.
[[noreturn]] void wrongType(const char* record, const std::string& key, const char* expected, const Json* actual) {
    throw RecordReadError(record, key, expected, actual ? actual->type_name() : "missing");
}

// The pointer leads into `json` and lasts only as long as that object stays unchanged. An entry
// holding null still gives a pointer, which is how callers tell null from absent.
const Json* member(const Json& json, const char* key) {
    const auto it = json.find(key);
    return it == json.end() ? nullptr : &*it;
}

void requireObject(const char* record, const Json& json) {
    if (!json.is_object()) wrongType(record, "", "object", &json);
}

std::string text(const char* record, const Json& json, const char* key) {
    const Json* value = member(json, key);
    if (!value || !value->is_string()) wrongType(record, key, "string", value);
    return value->get<std::string>();
}

// Absent and null both read as none, but any other kind throws: the number 5 is not turned into
// the text "5".
std::optional<std::string> optionalText(const char* record, const Json& json, const char* key) {
    const Json* value = member(json, key);
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_string()) wrongType(record, key, "string", value);
    return value->get<std::string>();
}

bool flag(const char* record, const Json& json, const char* key) {
    const Json* value = member(json, key);
    if (!value || !value->is_boolean()) wrongType(record, key, "boolean", value);
    return value->get<bool>();
}

// A number written with a fraction (the writer always writes one), or null.
std::optional<double> optionalFraction(const char* record, const Json& json, const char* key) {
    const Json* value = member(json, key);
    if (value && value->is_null()) return std::nullopt;
    // Only an explicit null means none here; an absent key throws. The JSON value 150 is refused
    // while 150.0 is accepted, because the library keeps integers and floating-point numbers as
    // separate kinds.
    if (!value || !value->is_number_float()) wrongType(record, key, "number with a fraction", value);
    return value->get<double>();
}

bool isInt(const Json* value) {
    if (!value || !value->is_number_integer()) return false;
    // Unsigned values are tested before any signed conversion, because 18446744073709551615 read
    // as int64 would become -1 and pass the range check below.
    if (value->is_number_unsigned()) return value->get<std::uint64_t>() <= std::uint64_t(INT32_MAX);
    const auto n = value->get<std::int64_t>();
    return n >= INT32_MIN && n <= INT32_MAX;
}

// Going through double keeps a whole number a floating-point one, so 34 is written as 34.0. The
// readers of width and rowHeight refuse integers, so storing a plain int would make the settings
// unreadable.
Json fraction(double value) { return Json(value); }

Json optionalText(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

// Numbers of either kind compare by value: the stored rule value 10 and a cell value 10.0 agree.
std::optional<int> compareNumbers(const Json& a, const Json& b) {
    // No order is not the same as equal: for a text or a flag the caller gets none, and the rule
    // then fails.
    if (!a.is_number() || !b.is_number()) return std::nullopt;
    if (a.is_number_float() || b.is_number_float()) {
        const double x = a.get<double>(), y = b.get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Two integers never pass through double, which could not tell neighbours above 2^53 apart.
    if (a.is_number_unsigned() && b.is_number_unsigned()) {
        const auto x = a.get<std::uint64_t>(), y = b.get<std::uint64_t>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // One of them is signed: an unsigned value above the signed range is the greater.
    if (a.is_number_unsigned() && a.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return 1;
    if (b.is_number_unsigned() && b.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return -1;
    // Both values fit the signed range by now, so neither conversion can wrap.
    const auto x = a.get<std::int64_t>(), y = b.get<std::int64_t>();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Changes ASCII letters only, whatever the locale, which is enough for the operation names it is
// compared with.
std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// The whole name must be one decimal int: "12" gives 12, while "", "12a", " 12" and a number too
// large for int give none. A leading minus is accepted.
std::optional<int> columnNumber(const std::string& name) {
    int number = 0;
    const char* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data(), end, number);
    if (name.empty() || error != std::errc() || stop != end) return std::nullopt;
    return number;
}

} // namespace HIS_LOCAL
} // namespace

std::string enumText(EnumTableType value) {
    return value == EnumTableType::basic ? "EnumTableType.basic" : "EnumTableType.full";
}

std::string enumText(EnumTableColumnType value) {
    // Indexed by the enumerator's value, so the names must keep the order of EnumTableColumnType,
    // and a new enumerator needs its name at the same position.
    static constexpr const char* kNames[] = {
        "checkbox", "string", "date", "time", "datetime", "dropdown", "action", "status", "category",
        "barcode", "rowIndex", "admitTime", "autoComplete", "currency", "statusText", "html", "avatar", "countDown"};
    return std::string("EnumTableColumnType.") + kNames[static_cast<int>(value)];
}

std::string enumText(TableSummaryFunction value) {
    // Follows the order of TableSummaryFunction in the same way.
    static constexpr const char* kNames[] = {"sum", "avg", "max"};
    return std::string("TableSummaryFunction.") + kNames[static_cast<int>(value)];
}

bool AppTableRowColorCondition::isTrue(const Json& rowValues) const {
    if (!key) return false;
    const Json* cell = getTableCellValue(rowValues, *key);
    return holdsFor(cell ? *cell : Json());
}

bool AppTableRowColorCondition::holdsFor(const Json& cell) const {
    if (!key) return false;
    const std::string op = HIS_LOCAL::lowered(operation.value_or(""));
    if (op == "inn") return !cell.is_null();
    // Stands before "eq" so that an empty cell does not match a rule whose own value is null.
    if (cell.is_null()) return false;
    // Kind and value: the text "5" is not the number 5, and true is only true.
    if (op == "eq") return cell == value;
    const auto order = HIS_LOCAL::compareNumbers(cell, value);
    // "gr", "le" and "after" need numbers on both sides; a cell "7" held as text fails them
    // against 5.
    if (!order) return false;
    if (op == "gr") return *order > 0;
    // "after" tests the same as "le": the cell value is below the rule's value.
    if (op == "le" || op == "after") return *order < 0;
    // An unknown or absent operation holds for no row.
    return false;
}

Json AppTableRowColorCondition::toJson() const {
    Json out = Json::object();
    out["key"] = HIS_LOCAL::optionalText(key);
    out["value"] = value;
    out["selectedColor"] = selectedColor ? Json(*selectedColor) : Json();
    out["operation"] = HIS_LOCAL::optionalText(operation);
    out["label"] = label;
    return out;
}

AppTableRowColorCondition AppTableRowColorCondition::fromJson(const Json& json) {
    static constexpr const char* kRecord = "AppTableRowColorCondition";
    HIS_LOCAL::requireObject(kRecord, json);
    AppTableRowColorCondition rule;
    rule.key = HIS_LOCAL::optionalText(kRecord, json, "key");
    // A rule without this entry keeps the default null as its value, the same as one stored with
    // null.
    if (const Json* value = HIS_LOCAL::member(json, "value")) rule.value = *value;
    // A rule stored without a colour reads back without one (it then colours nothing).
    const Json* color = HIS_LOCAL::member(json, "selectedColor");
    if (color && !color->is_null()) {
        if (!color->is_number_integer() || (color->is_number_unsigned() ? color->get<std::uint64_t>() > std::numeric_limits<Argb>::max()
                                                                        : color->get<std::int64_t>() < 0))
            HIS_LOCAL::wrongType(kRecord, "selectedColor", "ARGB integer", color);
        rule.selectedColor = Argb(color->get<std::uint64_t>());
    }
    rule.operation = HIS_LOCAL::optionalText(kRecord, json, "operation");
    rule.label = HIS_LOCAL::optionalText(kRecord, json, "label").value_or("");
    return rule;
}

// Sets no accessor, so the cells read `key` as a path into the row's map unless the caller assigns
// `read` afterwards, as recordColumn does.
AppTableColumnMeta readOnlyColumn(std::string key, std::string label, EnumTableColumnType type,
                                  std::optional<double> width) {
    AppTableColumnMeta c;
    c.key = std::move(key);
    c.label = std::move(label);
    c.type = type;
    c.width = width;
    c.editable = false;
    return c;
}

AppTableColumnMeta maskedColumn(std::string key, std::string label) {
    AppTableColumnMeta c = readOnlyColumn(std::move(key), std::move(label));
    c.obscureText = true;
    return c;
}

std::shared_ptr<AppTableMeta> pagedTableMeta(TableColumns columns) {
    // The values set below equal the member defaults of AppTableMeta, so changing a default there
    // does not change the tables made here.
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->columns = std::move(columns);
    meta->itemCount = 10;
    meta->rowHeight = 34;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    return meta;
}

std::optional<Argb> rowConditionColor(const std::vector<AppTableRowColorCondition>& conditions,
                                      const Json& rowValues) {
    // List order is priority. A matching rule without a colour does not end the search: with a
    // colourless match first and a red match second, the row is red.
    for (const auto& rule : conditions)
        if (rule.selectedColor && rule.isTrue(rowValues)) return rule.selectedColor;
    return std::nullopt;
}

std::optional<Argb> rowConditionColor(const std::vector<AppTableRowColorCondition>& conditions,
                                      const TableRow& row, const TableColumns& columns) {
    // Differs from the overload above in where the cell comes from: tableCellValue prefers a typed
    // accessor, so the row's map is needed only for keys without one. The key is tested first
    // because it is dereferenced in the same condition.
    for (const auto& rule : conditions)
        if (rule.selectedColor && rule.key && rule.holdsFor(tableCellValue(row, columns, *rule.key)))
            return rule.selectedColor;
    return std::nullopt;
}

Json AppTableColumnMeta::valueOf(const TableRow& row) const {
    // The accessor's answer is final: a null from it is not replaced by the map's value.
    if (read) return read(row);
    const Json* value = getTableCellValue(row.values(), key);
    return value ? *value : Json();
}

// Type, accessor, callbacks and the other members are not stored, so a column read back has their
// defaults.
Json AppTableColumnMeta::toJson() const {
    Json out = Json::object();
    out["key"] = key;
    out["label"] = label;
    out["width"] = width ? HIS_LOCAL::fraction(*width) : Json();
    out["required"] = required;
    out["show"] = show;
    return out;
}

AppTableColumnMeta AppTableColumnMeta::fromJson(const Json& json) {
    static constexpr const char* kRecord = "AppTableColumnMeta";
    HIS_LOCAL::requireObject(kRecord, json);
    AppTableColumnMeta column;
    column.key = HIS_LOCAL::text(kRecord, json, "key");
    column.label = HIS_LOCAL::text(kRecord, json, "label");
    column.width = HIS_LOCAL::optionalFraction(kRecord, json, "width");
    // Both flags must be present as booleans; unlike a null width, a null here throws.
    column.required = HIS_LOCAL::flag(kRecord, json, "required");
    column.show = HIS_LOCAL::flag(kRecord, json, "show");
    const Json* obscure = HIS_LOCAL::member(json, "obscureText");
    // The presence test comes first because flag() throws on an absent or null entry, and this one
    // is optional.
    if (obscure && !obscure->is_null()) column.obscureText = HIS_LOCAL::flag(kRecord, json, "obscureText");
    return column;
}

// The pointer leads into `columns` and is invalid once that list is changed or destroyed. If a
// number occurs twice, the first entry wins.
const AppTableColumnMeta* findColumn(const TableColumns& columns, int number) {
    for (const auto& entry : columns)
        if (entry.number == number) return &entry.column;
    return nullptr;
}

namespace {
namespace HIS_LOCAL {
// The first column (or sub-column) with that key, a reading one first when `reading`.
const AppTableColumnMeta* findByKey(const AppTableColumnMeta& column, std::string_view key, bool reading) {
    // Columns without a key are skipped, since several may share the empty one and it identifies
    // none of them.
    if (!column.key.empty() && column.key == key && (!reading || column.read)) return &column;
    if (column.children)
        for (const auto& child : *column.children)
            if (const AppTableColumnMeta* found = findByKey(child, key, reading)) return found;
    return nullptr;
}
// Depth first in display order: a column, then its sub-columns, then the next column.
const AppTableColumnMeta* findByKey(const TableColumns& columns, std::string_view key, bool reading) {
    for (const auto& entry : columns)
        if (const AppTableColumnMeta* found = findByKey(entry.column, key, reading)) return found;
    return nullptr;
}
} // namespace HIS_LOCAL
} // namespace

const AppTableColumnMeta* findColumnByKey(const TableColumns& columns, std::string_view key) {
    return HIS_LOCAL::findByKey(columns, key, false);
}

Json tableCellValue(const TableRow& row, const TableColumns& columns, std::string_view key) {
    // Passing true returns only columns whose `read` is set, so the call needs no test. A keyed
    // column without an accessor is passed over and the map is used.
    if (const AppTableColumnMeta* column = HIS_LOCAL::findByKey(columns, key, true)) return column->read(row);
    const Json* value = getTableCellValue(row.values(), key);
    return value ? *value : Json();
}

Json AppTableMeta::toJson() const {
    Json out = Json::object();
    out["itemCount"] = itemCount;
    out["rowHeight"] = HIS_LOCAL::fraction(rowHeight);
    // No rules and an empty rule list stay distinct: the first is stored as null, the second as
    // [], and fromJson restores each as it was.
    if (conditions) {
        Json rules = Json::array();
        for (const auto& rule : *conditions) rules.push_back(rule.toJson());
        out["conditions"] = std::move(rules);
    } else {
        out["conditions"] = nullptr;
    }
    Json stored = Json::object();
    // The number becomes the entry's name, so numbers must be unique in the list; a later column
    // with the same number would replace the earlier one.
    for (const auto& entry : columns) stored[std::to_string(entry.number)] = entry.column.toJson();
    out["columns"] = std::move(stored);
    return out;
}

AppTableMeta AppTableMeta::fromJson(const Json& json) {
    static constexpr const char* kRecord = "AppTableMeta";
    HIS_LOCAL::requireObject(kRecord, json);
    AppTableMeta meta;
    const Json* columns = HIS_LOCAL::member(json, "columns");
    if (!columns || !columns->is_object()) HIS_LOCAL::wrongType(kRecord, "columns", "object", columns);
    // Columns join the list in the order the stored object yields them, and that order becomes the
    // display order.
    for (const auto& [name, column] : columns->items()) {
        const auto number = HIS_LOCAL::columnNumber(name);
        if (!number) throw RecordReadError(kRecord, "columns", "decimal column numbers", name);
        meta.columns.push_back(NumberedColumn{*number, AppTableColumnMeta::fromJson(column)});
    }
    const Json* itemCount = HIS_LOCAL::member(json, "itemCount");
    if (!HIS_LOCAL::isInt(itemCount)) HIS_LOCAL::wrongType(kRecord, "itemCount", "integer", itemCount);
    meta.itemCount = itemCount->get<int>();
    const Json* rowHeight = HIS_LOCAL::member(json, "rowHeight");
    // A height stored as the integer 34 is refused; toJson writes 34.0.
    if (!rowHeight || !rowHeight->is_number_float()) HIS_LOCAL::wrongType(kRecord, "rowHeight", "number with a fraction", rowHeight);
    meta.rowHeight = rowHeight->get<double>();
    const Json* conditions = HIS_LOCAL::member(json, "conditions");
    if (conditions && !conditions->is_null()) {
        if (!conditions->is_array()) HIS_LOCAL::wrongType(kRecord, "conditions", "array", conditions);
        std::vector<AppTableRowColorCondition> rules;
        for (const auto& rule : *conditions) rules.push_back(AppTableRowColorCondition::fromJson(rule));
        meta.conditions = std::move(rules);
    }
    return meta;
}

} // namespace his
