/*
 * Builds, joins and splits the text cells of an order table's rows and reads their values from
 * JSON. EmrTableCells joins its cells with a marker into one line, and splitEmrTableLine cuts such
 * a line back into cells.
 */
#include "core/app/order_table/emr_table_row.h"

#include "core/base/date_extensions.h"
#include "core/base/date_time.h"
#include "core/base/json_text.h"
#include "core/base/map_extensions.h"

namespace his {

std::string EmrTableModelRowLocal::text() const {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ' ';
        out += cells[i].text;
    }
    return out;
}

EmrTableCells& EmrTableCells::add(std::string_view text) {
    std::string cell;
    // Each cell after the first carries a leading space, which stays in its text through line()
    // and the split.
    if (!items_.empty()) cell += ' ';
    cell += text;
    items_.push_back(EmrTableRowItem{std::move(cell), 1, std::nullopt});
    return *this;
}

std::vector<EmrTableRowItem> splitEmrTableLine(std::string_view line) {
    std::vector<EmrTableRowItem> cells;
    for (;;) {
        const std::size_t at = line.find(kEmrTableCellMarker);
        // Without a marker the rest of the line is the last cell, so two markers give three cells
        // and an empty line gives one empty cell.
        cells.push_back(EmrTableRowItem{std::string(line.substr(0, at)), 1, std::nullopt});
        if (at == std::string_view::npos) break;
        line.remove_prefix(at + kEmrTableCellMarker.size());
    }
    return cells;
}

std::string EmrTableCells::line() const {
    std::string out;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i) out += kEmrTableCellMarker;
        out += items_[i].text;
    }
    return out;
}

std::string lineText(const Json& map, std::string_view path) {
    const Json* value = MapExtensions::getObjectDataUsingStr(map, path);
    if (!value) return {};
    if (value->is_string()) return value->get<std::string>();
    // Other kinds, such as booleans, null and objects, give an empty text.
    if (value->is_number()) return textForm(*value);
    return {};
}

std::string lineDate(const Json& map, std::string_view path, std::string_view pattern) {
    const Json* value = MapExtensions::getObjectDataUsingStr(map, path);
    if (!value || !value->is_string()) return {};
    // The moment is turned into local time before formatting, so the day shown can differ from the
    // one written.
    const auto moment = DateTime::parseIsoToLocal(value->get<std::string>());
    return moment ? DateTimeFormatting::formatPattern(*moment, pattern) : std::string();
}

} // namespace his
