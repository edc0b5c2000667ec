#include "core/lab/lab_order_lines.h"

#include <QString>

#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {

std::vector<EmrTableRowItem> toStringLineList(const LabMainOrder& order) {
    const Json& map = order.raw;
    const auto urgent = map.find("urgent");
    const bool isUrgent = urgent != map.end() && urgent->is_boolean() && urgent->get<bool>();
    std::string name = lineText(map, "service.name");
    if (name.empty()) name = lineText(map, "service.nameEn");
    const std::string statusName = lineText(map, "specimen.status.nameMn");
    EmrTableRowItem status{translate("Draft").toStdString(), 1, std::nullopt};
    if (!statusName.empty()) {
        const QString text = QString::fromStdString(statusName);
        status.text = capitalizeCode(text).toStdString();
        status.color = colorOfLowered(labOrderStatusColor(), text);
    }
    std::vector<EmrTableRowItem> cells;
    cells.push_back({translate(isUrgent ? "Urgent" : "Routine").toStdString(), 1,
                     isUrgent ? std::optional<std::uint32_t>(material::kRed) : std::nullopt});
    cells.push_back({lineText(map, "service.code"), 1, std::nullopt});
    cells.push_back({std::move(name), 2, std::nullopt});
    cells.push_back(std::move(status));
    cells.push_back({lineDate(map, "scheduledDate", "MMM dd yyyy"), 1, std::nullopt});
    cells.push_back({lineText(map, "creatorUser.fullName"), 1, std::nullopt});
    cells.push_back({lineDate(map, "scheduledDate", "HH:mm"), 1, std::nullopt});
    return cells;
}

} // namespace his
