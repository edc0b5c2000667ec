/*
 * Turns a radiology order into one table row, putting empty text where a value is missing so that
 * the number and order of the cells stay the same.
 */
#include "core/radiology/radiology_order_lines.h"

#include <QString>

#include "core/base/date_extensions.h"
#include "core/store/status_tables.h"

namespace his {

std::vector<EmrTableRowItem> toStringLineList(const RadiologyOrder& order) {
    // A code the table does not know gives an empty label, not the raw code.
    const auto label = [](const TextCodeTable& table, const std::optional<std::string>& code) {
        return table.label(code.value_or("")).value_or(QString()).toStdString();
    };
    // An empty service stands in for a missing one, so the code and name cells need no test of
    // their own.
    const RadiologyService service = order.service.value_or(RadiologyService());
    const std::string creator =
        order.creatorUser ? keptText(*order.creatorUser, "fullName").value_or("") : std::string();
    std::vector<EmrTableRowItem> cells;
    cells.push_back({label(priorityLabMap(), order.priority), 1, std::nullopt});
    cells.push_back({service.code.value_or(""), 1, std::nullopt});
    cells.push_back({service.name.value_or(""), 2, std::nullopt});
    cells.push_back({label(statusMap(), order.status), 1, std::nullopt});
    cells.push_back({DateTimeFormatting::toStringFormatted(order.scheduledDate, "MMM dd yyyy"), 1, std::nullopt});
    cells.push_back({creator, 1, std::nullopt});
    return cells;
}

} // namespace his
