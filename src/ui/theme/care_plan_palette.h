#pragma once

// The fixed colours of the care-plan widgets (ARGB), light and dark: the activity's status
// buttons and their label, the fallback of a status without a colour, the task card's border
// without a status colour and the fill of a dragged task.

#include "ui/theme/themed_argb.h"

namespace his::theme::carePlan {

inline constexpr ThemedArgb activeButton{0xFF1565C0, 0xFF1E63B0};  // blue
inline constexpr ThemedArgb finishButton{0xFF2E7D32, 0xFF2E7D32};  // green
inline constexpr ThemedArgb onHoldButton{0xFFA14F00, 0xFF8F5300};  // amber
inline constexpr ThemedArgb errorButton{0xFFC62828, 0xFFB3261E};   // red: entered in error, revoke
inline constexpr ThemedArgb onStatusButton{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb statusFallback{0xFF2B4399, 0xFFB8C4FF};
inline constexpr ThemedArgb cardBorder{0xFFE0E0E0, 0xFF44474E};
inline constexpr ThemedArgb dragFill{0xFFF6F8FE, 0xFF2E3137};

} // namespace his::theme::carePlan
