/*
 * Turns table rows into a spreadsheet with a chosen set of columns. The fields on offer form a
 * tree of two levels read from the first row; adding one puts a copy into an ordered list, and
 * that order becomes the order of the sheet's columns. The sheet is built in memory first and then
 * written, either at once or in the background.
 */
#include "core/app/table/table_export.h"

#include "core/base/background.h"

#include <algorithm>

namespace his {

AppTableExportConfigFieldProvider::AppTableExportConfigFieldProvider(TableRows rows, QObject* parent)
    : QObject(parent), rows_(std::move(rows)) {
    // Keys that appear only in later rows are not offered, and without rows there are no fields.
    if (!rows_.empty()) fields_ = getFields(rows_.front().values());
}

std::vector<ConfigField> AppTableExportConfigFieldProvider::getFields(const Json& map, const std::string& parentKey) {
    std::vector<ConfigField> fields;
    if (!map.is_object()) return fields;
    for (const auto& [name, value] : map.items()) {
        ConfigField field;
        field.label = name;
        // Only the top level is opened up: "patient" holding "name" gives a parent with the child
        // "patient/name". An object inside "patient" stays a plain field.
        if (value.is_object() && parentKey.empty()) {
            field.key = name;
            field.children = getFields(value, name);
        } else {
            field.key = parentKey.empty() ? name : parentKey + "/" + name;
        }
        fields.push_back(std::move(field));
    }
    return fields;
}

ConfigField* AppTableExportConfigFieldProvider::findField(const std::string& key) {
    for (auto& field : fields_) {
        if (field.key == key) return &field;
        if (field.children)
            for (auto& child : *field.children)
                if (child.key == key) return &child;
    }
    return nullptr;
}

// The cast only reuses the lookup; findField() itself changes nothing.
const ConfigField* AppTableExportConfigFieldProvider::field(const std::string& key) const {
    return const_cast<AppTableExportConfigFieldProvider*>(this)->findField(key);
}

void AppTableExportConfigFieldProvider::addField(const std::string& key) {
    ConfigField* field = findField(key);
    // A parent cannot be added, only its children; unknown and already added keys are ignored
    // without a notification.
    if (!field || field->children || field->added) return;
    // Set before the copy is made, so the copy in the list carries the flag too.
    field->added = true;
    addedFields_.push_back(*field);
    notifyListeners();
}

void AppTableExportConfigFieldProvider::removeField(const std::string& key) {
    const auto at = std::find_if(addedFields_.begin(), addedFields_.end(), [&](const ConfigField& f) { return f.key == key; });
    if (at == addedFields_.end()) return;
    addedFields_.erase(at);
    if (ConfigField* field = findField(key)) field->added = false;
    notifyListeners();
}

void AppTableExportConfigFieldProvider::reOrderAddedFields(int from, int to) {
    const int count = int(addedFields_.size());
    // The target is a gap counted before the removal, so it shifts by one when moving down: in A,
    // B, C, moving 0 to 3 becomes 2 and gives B, C, A.
    if (to > from) --to;
    if (from < 0 || from >= count || to < 0 || to >= count) return;
    ConfigField moved = std::move(addedFields_[std::size_t(from)]);
    addedFields_.erase(addedFields_.begin() + from);
    addedFields_.insert(addedFields_.begin() + to, std::move(moved));
    notifyListeners();
}

void AppTableExportConfigFieldProvider::toggleExpand(const std::string& key) {
    ConfigField* field = findField(key);
    if (!field) return;
    field->expanded = !field->expanded;
    notifyListeners();
}

XlsxCell exportCell(const Json* value) {
    if (!value || value->is_null()) return XlsxCell(std::string());
    if (value->is_string()) return XlsxCell(value->get<std::string>());
    if (value->is_boolean()) return XlsxCell(value->get<bool>());
    // Must come before the integer test, which is also true for unsigned numbers. Values above
    // INT64_MAX are written as text, which keeps their digits.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number <= std::uint64_t(INT64_MAX)) return XlsxCell(std::int64_t(number));
        return XlsxCell(std::to_string(number));
    }
    if (value->is_number_integer()) return XlsxCell(value->get<std::int64_t>());
    if (value->is_number_float()) return XlsxCell(value->get<double>());
    // Arrays and objects are written as their JSON text.
    return XlsxCell(value->dump());
}

XlsxSheet AppTableExportConfigFieldProvider::buildSheet() const {
    XlsxSheet sheet;
    sheet.rows.reserve(rows_.size() + 1);
    XlsxRow headings;
    headings.reserve(addedFields_.size());
    for (const auto& field : addedFields_) headings.emplace_back(field.label);
    sheet.rows.push_back(std::move(headings));
    for (const auto& row : rows_) {
        XlsxRow cells;
        cells.reserve(addedFields_.size());
        // A row without the value still gets an empty cell, which keeps its later cells under
        // their headings.
        for (const auto& field : addedFields_) cells.push_back(exportCell(getTableCellValue(row.values(), field.key)));
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

std::optional<QString> AppTableExportConfigFieldProvider::exportTo(const QString& path) const {
    return writeXlsx(path, buildSheet());
}

QFuture<std::optional<QString>> AppTableExportConfigFieldProvider::exportInBackground(const QString& path) const {
    // The sheet is built on the calling thread and owned by the task, so later changes to the
    // fields, or the end of this object, do not affect the writing.
    return runInBackground([path, sheet = buildSheet()] { return writeXlsx(path, sheet); });
}

} // namespace his

#include "moc_table_export.cpp"
