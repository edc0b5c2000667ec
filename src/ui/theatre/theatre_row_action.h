#pragma once

// A row action of the theatre's tables: its label key and icon, a 40 by 40 button with a 20 px
// icon, and what it runs.

#include <functional>
#include <utility>

#include "core/app/table/table_meta.h"

namespace his {

inline AppTableCellActionMeta theatreRowAction(const char* label, uint icon, std::function<void()> run) {
    AppTableCellActionMeta action;
    action.label = label;
    action.icon = icon;
    action.width = 40;
    action.height = 40;
    action.iconSize = 20;
    action.onTap = [run = std::move(run)](const TableRow&) { run(); };
    return action;
}

} // namespace his
