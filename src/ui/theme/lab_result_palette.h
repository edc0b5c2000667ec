#pragma once

// The fixed colours of the laboratory result table (ARGB): a line flagged high, the rows'
// separator, the cancel icon and the value-list icon.

#include <cstdint>

namespace his::theme::labResult {

inline constexpr std::uint32_t highRow = 0xFFFFCDD2;
inline constexpr std::uint32_t separator = 0x0F163194;
inline constexpr std::uint32_t cancel = 0xA6071F73;
inline constexpr std::uint32_t valueList = 0xFF2B4399;

} // namespace his::theme::labResult
