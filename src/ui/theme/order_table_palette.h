#pragma once

// The fixed colours of the record's order table (ARGB), light and dark.

#include "ui/theme/themed_argb.h"

namespace his::theme::order_table {

inline constexpr ThemedArgb columnBorder{0xFFDEE3F8, 0xFF44474E};  // the line left of every section but "Medication"
inline constexpr ThemedArgb rowText{0xFF2B4399, 0xFFB8C4FF};       // cells without a colour, select and add icons

} // namespace his::theme::order_table
