/*
 * Turns a laboratory order into the cells of one table row and gives a status its display text.
 * Missing parts of the order become empty texts, so the row has the same seven cells for any
 * order, and the status cell takes its text from labStatusText.
 */
#include "core/lab/lab_order_lines.h"

#include <QString>

#include "core/base/date_extensions.h"
#include "core/base/json_record.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {

QString labStatusText(const std::optional<std::string>& id, const std::optional<std::string>& nameMn) {
    // The id is upper-cased before the lookup, so its letter case does not matter; an id without a
    // label falls through to the name.
    if (id)
        if (std::optional<QString> label = labStatus().label(QString::fromStdString(*id).toUpper().toStdString()))
            return *label;
    return capitalizeCode(QString::fromStdString(nameMn.value_or(std::string())));
}

std::vector<EmrTableRowItem> toStringLineList(const LabMainOrder& order, std::optional<std::string>) {
    const bool isUrgent = order.urgent.value_or(false);
    const LabService service = order.service.value_or(LabService());
    std::string name = service.name.value_or("");
    // An empty Mongolian or default name counts as missing too, and the English one takes its
    // place.
    if (name.empty()) name = service.nameEn.value_or("");
    // The conditional makes a temporary copy of the status, which this reference keeps alive to
    // the end of the function.
    const std::optional<Type>& status = order.specimen ? order.specimen->status : std::nullopt;
    const std::string statusName = status ? status->nameMn.value_or("") : std::string();
    EmrTableRowItem cell{translate("Draft").toStdString(), 1, std::nullopt};
    // The name decides, not the id: a status with an id but no Mongolian name stays "Draft"
    // without a colour.
    if (!statusName.empty()) {
        const QString text = QString::fromStdString(statusName);
        cell.text = labStatusText(status->id, status->nameMn).toStdString();
        cell.color = colorOfLowered(labOrderStatusColor(), text);
    }
    const std::string creator =
        order.creatorUser ? keptText(*order.creatorUser, "fullName").value_or("") : std::string();
    std::vector<EmrTableRowItem> cells;
    cells.push_back({translate(isUrgent ? "Urgent" : "Routine").toStdString(), 1,
                     isUrgent ? std::optional<std::uint32_t>(material::kRed) : std::nullopt});
    cells.push_back({service.code.value_or(""), 1, std::nullopt});
    cells.push_back({std::move(name), 2, std::nullopt});
    cells.push_back(std::move(cell));
    cells.push_back({DateTimeFormatting::toStringFormatted(order.scheduledDate, "MMM dd yyyy"), 1, std::nullopt});
    cells.push_back({creator, 1, std::nullopt});
    cells.push_back({DateTimeFormatting::toStringFormatted(order.scheduledDate, "HH:mm"), 1, std::nullopt});
    return cells;
}

} // namespace his
