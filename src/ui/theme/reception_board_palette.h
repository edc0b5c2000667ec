#pragma once

// The fixed colours of the waiting-room board (ARGB), the same in both themes.

#include <cstdint>

namespace his::theme::receptionBoard {

inline constexpr std::uint32_t inServiceFill = 0xFF163194;  // deep blue
inline constexpr std::uint32_t onHoldFill = 0xFFFFC107;     // amber
inline constexpr std::uint32_t onFilled = 0xFFFFFFFF;       // text and status cards on a fill
inline constexpr std::uint32_t calledIcon = 0xFF163194;
inline constexpr std::uint32_t statusFallback = 0xFF163194;  // a status without a colour of its own
inline constexpr std::uint32_t panel = 0xFFFFFFFF;           // the right panel

} // namespace his::theme::receptionBoard
