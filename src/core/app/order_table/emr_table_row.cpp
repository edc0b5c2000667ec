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

std::vector<EmrTableRowItem> splitEmrTableLine(std::string_view line) {
    std::vector<EmrTableRowItem> cells;
    std::size_t from = 0;
    while (true) {
        const auto at = line.find(kEmrTableCellMarker, from);
        const std::string_view piece = at == std::string_view::npos ? line.substr(from) : line.substr(from, at - from);
        cells.push_back(EmrTableRowItem{std::string(piece), 1, std::nullopt});
        if (at == std::string_view::npos) break;
        from = at + kEmrTableCellMarker.size();
    }
    return cells;
}

std::string lineText(const Json& map, std::string_view path) {
    const Json* value = MapExtensions::getObjectDataUsingStr(map, path);
    if (!value) return {};
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number()) return textForm(*value);
    return {};
}

std::string lineDate(const Json& map, std::string_view path, std::string_view pattern) {
    const Json* value = MapExtensions::getObjectDataUsingStr(map, path);
    if (!value || !value->is_string()) return {};
    const auto moment = DateTime::parseIsoToLocal(value->get<std::string>());
    return moment ? DateTimeFormatting::formatPattern(*moment, pattern) : std::string();
}

} // namespace his
