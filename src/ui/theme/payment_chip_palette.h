#pragma once

// The fixed colours of the paid and not-paid chips (ARGB), the same in both themes.

#include <cstdint>

namespace his::theme::paymentChip {

inline constexpr std::uint32_t paidText = 0xFF006A60;
inline constexpr std::uint32_t paidFill = 0xFFD8F5F3;
inline constexpr std::uint32_t notPaidText = 0xFFD30D0D;
inline constexpr std::uint32_t notPaidFill = 0xFFFFEDEF;

} // namespace his::theme::paymentChip
