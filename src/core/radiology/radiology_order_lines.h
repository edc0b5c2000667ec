#pragma once

// How the clinical record's order table shows a radiology order.

#include <vector>

#include "core/app/order_table/emr_table_row.h"
#include "core/radiology/radiology_records.h"

namespace his {

// Six cells: priority label, service code, service name (weight 2), status label, scheduled
// day ("MMM dd yyyy"), the creator's name; a missing value gives "".
std::vector<EmrTableRowItem> toStringLineList(const RadiologyOrder& order);

} // namespace his
