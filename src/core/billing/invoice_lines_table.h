#pragma once

// The payment desk's table of invoice lines: the lines the desk holds, 10 per page of 34 px.

#include <memory>
#include <vector>

#include "core/app/table/table_meta.h"

namespace his {

struct AccountMoveLine;

// "№", "Date_created", "Service_name" (the product's display name), "Quantity", "Unit_price" and
// "Total_amount" (currency), without a fetch.
std::shared_ptr<AppTableMeta> invoiceLinesTable();
TableRows invoiceLineRows(const std::vector<AccountMoveLine>& lines);

} // namespace his
