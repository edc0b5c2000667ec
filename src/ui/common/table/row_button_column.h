#pragma once

// An action column of a catalogue grid: one icon button per row that calls back with its row,
// disabled for a row without an id.

#include <cstdint>
#include <functional>

#include <QtGlobal>

#include "core/app/table/table_meta.h"

namespace his {

class TableRow;

AppTableColumnMeta rowButtonColumn(const char* label, const char* name, std::uint32_t color, uint icon,
                                   std::function<void(const TableRow&)> onTap);

} // namespace his
