#pragma once

// The fixed colours of medication administration (ARGB), light and dark: the cards of each status
// (under the theme's text), the calendar's cells and borders, and the day dialog's action
// buttons, their text and the count badge.

#include "ui/theme/themed_argb.h"

namespace his::theme::medication {

inline constexpr ThemedArgb active{0xFFF5F5F5, 0xFF2E3137};
inline constexpr ThemedArgb given{0xFFBBDEFB, 0xFF1F3A5C};
inline constexpr ThemedArgb skipped{0xFFFFE0B2, 0xFF4A3517};
inline constexpr ThemedArgb refused{0xFFFFCDD2, 0xFF4A2528};
inline constexpr ThemedArgb otherStatus{0xFFE0E0E0, 0xFF3A3D44};  // grey 300
inline constexpr ThemedArgb slotBorder{0xFFE0E0E0, 0xFF44474E};

inline constexpr ThemedArgb calendarCell{0xFFFFFFFF, 0xFF1A1C1E};
inline constexpr ThemedArgb calendarBorder{0xFFDEE3F8, 0xFF44474E};

inline constexpr ThemedArgb givenAction{0xFF1565C0, 0xFF1565C0};
inline constexpr ThemedArgb skippedAction{0xFF37474F, 0xFF37474F};
inline constexpr ThemedArgb refusedAction{0xFFC62828, 0xFFC62828};
inline constexpr ThemedArgb onAction{0xFFFFFFFF, 0xFFFFFFFF};  // the text and icon on an action's colour
// The print icon of the day dialog, on the dialog.
inline constexpr ThemedArgb printIcon{0xFF2196F3, 0xFF90CAF9};

} // namespace his::theme::medication
