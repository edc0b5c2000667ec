#include "core/radiology/radiology_order_lines.h"

#include <QString>

#include "core/store/status_tables.h"

namespace his {

std::vector<EmrTableRowItem> toStringLineList(const RadiologyOrder& order) {
    const Json& map = order.raw;
    const auto label = [&](const TextCodeTable& table, const char* key) {
        return table.label(lineText(map, key)).value_or(QString()).toStdString();
    };
    std::vector<EmrTableRowItem> cells;
    cells.push_back({label(priorityLabMap(), "priority"), 1, std::nullopt});
    cells.push_back({lineText(map, "service.code"), 1, std::nullopt});
    cells.push_back({lineText(map, "service.name"), 2, std::nullopt});
    cells.push_back({label(statusMap(), "status"), 1, std::nullopt});
    cells.push_back({lineDate(map, "scheduledDate", "MMM dd yyyy"), 1, std::nullopt});
    cells.push_back({lineText(map, "creatorUser.fullName"), 1, std::nullopt});
    return cells;
}

} // namespace his
