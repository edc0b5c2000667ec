#pragma once

// What the header search of a data table shows and sends for a column: the operator menu and its
// signs, the control a column kind gets, and the text a control starts with from the filter.

#include <string>
#include <vector>

#include <QString>

#include "core/app/table/table_meta.h"
#include "core/base/base_filter.h"
#include "core/base/value_label_items.h"

namespace his {

namespace TableSearch {

// The operator a text control starts with.
inline constexpr const char* kInitialOperator = "li";

// The operator menu, in order: label as written ("(~) Like"), value sent ("li").
const std::vector<DropdownItem>& operators();

// The sign shown on the operator button ("li" shows "(~)"); "()" for an operator without one.
QString operatorSign(const std::string& operation);

enum class Control { none, text, date, time, dateTime, dropdown, status };

// The control of a column's search cell; none with disableSearch.
Control controlFor(const AppTableColumnMeta& column);

// The dropdown items of a dropdown (its options) or status column (its labels: label = the
// entry's text, value = its key); empty for any other column.
std::vector<DropdownItem> choicesFor(const AppTableColumnMeta& column);

// The text a column's control starts with: the value of the last term of the filter's first
// group whose key is the column's search field (and whose obj is its search object when it has
// one), written as text without "%"; empty when none.
QString initialText(const BaseFilter& filter, const AppTableColumnMeta& column);

} // namespace TableSearch

} // namespace his
