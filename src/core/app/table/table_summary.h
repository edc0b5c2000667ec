#pragma once

// The figure a summary cell shows under a column: sum, average, count, largest or smallest of
// the column's values, the mean moment of date-times, money formatted as money.

#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "core/app/table/table_meta.h"
#include "core/base/json.h"
#include "core/base/value_label_items.h"

namespace his {

namespace TableSummary {

// The entries of the function menu, in order: "sum", "avg", "count", "max", "min" with the labels
// "Sum", "Average", "Count" and "Max" translated and "Min" as written.
std::vector<DropdownItem> functions();

// The function a column's cell starts with: the column's own, else "sum".
std::string initialFunction(const AppTableColumnMeta& column);

// The summary of `values` (one per row) under `function`. The first value decides the kind: a
// number sums numbers (each later value read from its text, 0 when it is not a number), a text
// that reads as a date-time gives the mean moment ("yyyy-MM-dd HH:mm:ss.mmm", local time) whatever
// the function, anything else and no rows give "". "avg" has exactly two decimals, "count" is
// the number of rows. A currency column adds exactly and shows the result as money ("12,500₮").
std::string value(const std::vector<Json>& values, std::string_view function, EnumTableColumnType kind);

} // namespace TableSummary

} // namespace his
