#pragma once

// The fixed colours of the record's order table (ARGB), the same in both themes.

#include <cstdint>

namespace his::theme::order_table {

inline constexpr std::uint32_t columnBorder = 0xFFDEE3F8;  // the line left of every section but "Medication"
inline constexpr std::uint32_t rowText = 0xFF2B4399;       // cells without a colour, select and add icons

} // namespace his::theme::order_table
