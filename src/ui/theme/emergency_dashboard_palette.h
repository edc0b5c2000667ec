#pragma once

// The fixed colours of the emergency dashboard (ARGB), light and dark: the figures' ink, the
// blocks' badges and the waiting rows' alarm.

#include "ui/theme/themed_argb.h"

namespace his::theme::emergency_dashboard {

inline constexpr ThemedArgb figure{0xFF2B4399, 0xFF9FB2F0};      // the figures, their captions and the block titles
inline constexpr ThemedArgb badgeRed{0xFFC62828, 0xFFD23C3C};    // a block's badge without a colour of its own
inline constexpr ThemedArgb badgeTeal{0xFF00756C, 0xFF00806F};   // the laboratory, observation and radiology badges
inline constexpr ThemedArgb onBadge{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb alarm{0xFFF44336, 0xFFFF6E60};       // the waiting rows' alarm
inline constexpr ThemedArgb pill{0xFFFFFFFF, 0xFFFFFFFF};        // a triage box's count pill, white in both themes
inline constexpr ThemedArgb onPill{0xFF212121, 0xFF212121};      // a count whose category colour does not read on it

} // namespace his::theme::emergency_dashboard
