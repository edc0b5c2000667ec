#pragma once

// How the clinical record's order table shows a laboratory order.

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/app/order_table/emr_table_row.h"
#include "core/lab/lab_records.h"

namespace his {

// A status of the laboratory in the interface language: its label in the vocabulary by its id
// ("$analyzed"), else its Mongolian name in title case.
QString labStatusText(const std::optional<std::string>& id, const std::optional<std::string>& nameMn);

// Seven cells: "Urgent" (red) or "Routine", service code, service name (weight 2), the
// specimen's status in title case coloured by its status or "Draft", scheduled day
// ("MMM dd yyyy"), the creator's name, scheduled time ("HH:mm"). `dateFormat` is taken as the
// other order lines take it and not used: the cells have their own formats.
std::vector<EmrTableRowItem> toStringLineList(const LabMainOrder& order,
                                              std::optional<std::string> dateFormat = std::nullopt);

} // namespace his
