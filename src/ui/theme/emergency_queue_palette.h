#pragma once

// The fixed colours of the emergency queue (ARGB), light and dark: the light chips of the tiles,
// the countdown chip, the order chips, and the action buttons.

#include "ui/theme/themed_argb.h"

namespace his::theme::emergency_queue {

inline constexpr ThemedArgb chip{0xFF6699FF, 0xFF8FB3FF};         // the light chips' text; their fill at 20 %
inline constexpr ThemedArgb countdown{0xFFF45252, 0xFFD23C3C};    // the time left until the next triage
inline constexpr ThemedArgb onCountdown{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb ordersOpen{0xFF6699FF, 0xFF3D6FE0};   // the Lab chip with an open order, the Rad chip
inline constexpr ThemedArgb ordersDone{0xFFF44336, 0xFFD32F2F};   // the Lab chip when every specimen is confirmed
inline constexpr ThemedArgb onOrders{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb action{0xFF2B4399, 0xFF4A64C8};       // "Triage", "Quick_registration", the ID button

} // namespace his::theme::emergency_queue
