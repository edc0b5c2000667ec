#pragma once

// The fixed colours of the ERP chatter's message lines (ARGB), the same in both themes.

#include <cstdint>

namespace his::theme::chatter {

// The brand blue: the avatar's frame and icon, the bullet, the arrow and the field label.
inline constexpr std::uint32_t brand = 0xFF2B4399;
// The new value of a field change.
inline constexpr std::uint32_t newValue = 0xFF4A85F9;
// The field label: the brand blue at 80 %.
inline constexpr std::uint32_t fieldLabel = 0xCC2B4399;

} // namespace his::theme::chatter
