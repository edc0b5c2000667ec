#pragma once

// The fixed colours of the nursing widgets (ARGB), light and dark: a task tile's deadline on
// time and pressing, and the brand blue a dragged task frame takes without a status colour.

#include "ui/theme/themed_argb.h"

namespace his::theme::nursing {

inline constexpr ThemedArgb deadlineOnTime{0xFF00A396, 0xFF4DD0C4};    // green
inline constexpr ThemedArgb deadlinePressing{0xFFF45252, 0xFFFF8A80};  // red
inline constexpr ThemedArgb dragBorder{0xFF2B4399, 0xFFB8C4FF};

} // namespace his::theme::nursing
