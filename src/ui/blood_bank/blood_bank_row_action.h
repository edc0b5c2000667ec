#pragma once

// One entry of a blood-bank list's row menu over rows of R, and an action column's icon button.

#include <functional>
#include <utility>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"

namespace his {

template <class R>
AppTableCellActionMeta bloodBankRowAction(const char* label, uint icon, std::function<void(const R&)> onTap) {
    AppTableCellActionMeta action;
    action.width = 40;
    action.height = 40;
    action.iconSize = 20;
    action.icon = icon;
    action.label = label;
    action.onTap = onRow<R>(std::move(onTap));
    return action;
}

// A 30 x 30 icon button of a table's action column (15-point icon).
inline AppTableCellActionMeta bloodBankIconButton(uint icon, TableRowCallback onTap = {}) {
    AppTableCellActionMeta action;
    action.width = 30;
    action.height = 30;
    action.iconSize = 15;
    action.icon = icon;
    action.onTap = std::move(onTap);
    return action;
}

} // namespace his
