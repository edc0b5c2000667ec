#pragma once

// One entry of a blood-bank list's row menu over rows of R.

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

} // namespace his
