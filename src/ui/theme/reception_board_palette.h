#pragma once

// The fixed colours of the waiting-room board (ARGB), light and dark.

#include "ui/theme/themed_argb.h"

namespace his::theme::receptionBoard {

inline constexpr ThemedArgb inServiceFill{0xFF163194, 0xFF163194};  // deep blue
// Amber; in the dark a deep amber under the white text (5.5:1).
inline constexpr ThemedArgb onHoldFill{0xFFA14F00, 0xFF8A6100};
inline constexpr ThemedArgb onFilled{0xFFFFFFFF, 0xFFFFFFFF};  // text and status cards on a fill
inline constexpr ThemedArgb calledIcon{0xFF163194, 0xFFB8C4FF};
inline constexpr ThemedArgb statusFallback{0xFF163194, 0xFFB8C4FF};  // a status without a colour of its own
// The right panel; in the dark the raised surface under the theme's light texts (10:1).
inline constexpr ThemedArgb panel{0xFFFFFFFF, 0xFF2E3137};

} // namespace his::theme::receptionBoard
