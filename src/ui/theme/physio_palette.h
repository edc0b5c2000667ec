#pragma once

// The fixed colours of the physiotherapy screens (ARGB), light and dark: the day status labels of
// the dashboard's grid, the planner's slots (a queue chip is a marked slot).

#include "ui/theme/themed_argb.h"

namespace his::theme::physio {

inline constexpr ThemedArgb statusDone{0xFF147F49, 0xFF147F49};
inline constexpr ThemedArgb statusNotDone{0xFFFFC107, 0xFFFFC107};   // amber
inline constexpr ThemedArgb statusCancelled{0xFFF44336, 0xFFF44336}; // red
inline constexpr ThemedArgb slotMarked{0xFF2B4399, 0xFF2F52C2};      // dark blue
inline constexpr ThemedArgb onSlotMarked{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb slotFree{0xFFDEE4F8, 0xFF2E3137};        // pale blue
inline constexpr ThemedArgb onSlotFree{0xFF2B4399, 0xFFB8C4FF};
// The patient list's episode status labels (the others are Material's red, amber and green).
inline constexpr ThemedArgb episodePlanned{0xFF607D8B, 0xFF607D8B};   // blue grey
inline constexpr ThemedArgb episodeOnHold{0xFF03A9F4, 0xFF03A9F4};    // light blue
inline constexpr ThemedArgb episodeWaitlist{0xFFCE93D8, 0xFFCE93D8};  // light purple

} // namespace his::theme::physio
