#pragma once

// How the clinical record's order table shows a nursing care-plan line.

#include <optional>
#include <string>
#include <vector>

#include "core/app/order_table/emr_table_row.h"
#include "core/nursing/nursing_records.h"

namespace his {

// Six values joined by "#SPACE# ": service code, service name, the status with each word
// capitalised and translated, the start day ("MMM dd yyyy"), the practitioner's full name and
// the start time ("HH:mm"); a missing value gives "". The date format is not used.
std::string toStringLine(const NursingCarePlan& line, std::optional<std::string> dateFormat = std::nullopt);
// The line split at every "#SPACE#", each piece a cell of weight 1.
std::vector<EmrTableRowItem> toStringLineList(const NursingCarePlan& line,
                                              std::optional<std::string> dateFormat = std::nullopt);

} // namespace his
