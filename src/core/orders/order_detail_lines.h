#pragma once

// How the clinical record's order table shows an order line.

#include <string>
#include <vector>

#include "core/app/order_table/emr_table_row.h"
#include "core/orders/order_records.h"

namespace his {

// Creation day ("yyyy-MM-dd"), service code, service name and payment status joined by ", ";
// a missing part is "" and its separators stay.
std::string toStringLine(const OrderDetails& line);
// The summary split at every "#SPACE#", each piece a cell of weight 1.
std::vector<EmrTableRowItem> toStringLineList(const OrderDetails& line);

} // namespace his
