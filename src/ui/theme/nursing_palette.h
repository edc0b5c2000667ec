#pragma once

// The fixed colours of the nursing widgets (ARGB), light and dark: a task tile's deadline on
// time and pressing, the brand blue a dragged task frame takes without a status colour, the duty
// roster's grid, cells and shift chip, the ward chip of a nursing plan, the chosen text cards of
// the plan choice, and the nurse dashboard's card strips and message bubbles.

#include "ui/theme/themed_argb.h"

namespace his::theme::nursing {

inline constexpr ThemedArgb deadlineOnTime{0xFF00756C, 0xFF4DD0C4};    // green
inline constexpr ThemedArgb deadlinePressing{0xFFC62828, 0xFFFF8A80};  // red
inline constexpr ThemedArgb dragBorder{0xFF2B4399, 0xFFB8C4FF};
inline constexpr ThemedArgb wardChip{0xFFE3F2FD, 0xFF1F2A44};  // light blue
inline constexpr ThemedArgb onWardChip{0xFF0D47A1, 0xFFAFC6FF};
inline constexpr ThemedArgb chosenCard{0xFF1E63D6, 0xFF2F52C2};  // blue
inline constexpr ThemedArgb onChosenCard{0xFFFFFFFF, 0xFFFFFFFF};

inline constexpr ThemedArgb rosterGrid{0xFFFFFFFF, 0xFF1A1C1E};
inline constexpr ThemedArgb rosterCell{0xFFF5F7FB, 0xFF24272C};
inline constexpr ThemedArgb rosterCellBorder{0xFFE0E0E0, 0xFF44474E};
inline constexpr ThemedArgb rosterShiftCell{0xFFE8EEFC, 0xFF273248};
inline constexpr ThemedArgb rosterChip{0xFF1E63D6, 0xFF1E63D6};    // blue
inline constexpr ThemedArgb onRosterChip{0xFFFFFFFF, 0xFFFFFFFF};  // white

inline constexpr ThemedArgb shiftStrip{0xFFFF9800, 0xFFFFB74D};    // orange
inline constexpr ThemedArgb taskStrip{0xFFF44336, 0xFFFF8A80};     // red
inline constexpr ThemedArgb messageStrip{0xFF009688, 0xFF4DB6AC};  // teal
inline constexpr ThemedArgb messageBubble{0xFFE3F2FD, 0xFF1F2A44};  // light blue
inline constexpr ThemedArgb onMessageBubble{0xFF0D1B2A, 0xFFE3F2FD};

} // namespace his::theme::nursing
