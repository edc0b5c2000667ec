#pragma once

// The fixed colours of the confirmation matrix (ARGB): the borders, the confirmed tile, the high
// result and the marks, the low arrow, the sort icon and the two count buttons.

#include <cstdint>

namespace his::theme::labConfirmMatrix {

inline constexpr std::uint32_t border = 0xFFE0E0E0;
inline constexpr std::uint32_t confirmedFill = 0xFFA5D6A7;
inline constexpr std::uint32_t confirmedBorder = 0xFF4CAF50;
inline constexpr std::uint32_t high = 0xFFF44336;
inline constexpr std::uint32_t low = 0xFF2196F3;
inline constexpr std::uint32_t result = 0xFF000000;
inline constexpr std::uint32_t retestMark = 0xFFFFFFFF;
inline constexpr std::uint32_t confirmMark = 0xFF4CAF50;
inline constexpr std::uint32_t sortIcon = 0xFF2B4399;
inline constexpr std::uint32_t countBorder = 0xFF21C7F1;
inline constexpr std::uint32_t countText = 0xFF2B4399;

} // namespace his::theme::labConfirmMatrix
