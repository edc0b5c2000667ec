#pragma once

// The fixed colours of the ERP chatter's message lines (ARGB), light and dark.

#include "ui/theme/themed_argb.h"

namespace his::theme::chatter {

// The brand blue: the avatar's frame and icon, the bullet, the arrow and the field label.
inline constexpr ThemedArgb brand{0xFF2B4399, 0xFFB8C4FF};
// The new value of a field change.
inline constexpr ThemedArgb newValue{0xFF2F5FD0, 0xFFAFC6FF};
// The field label: the brand blue at 80 %.
inline constexpr ThemedArgb fieldLabel{0xCC2B4399, 0xCCB8C4FF};

} // namespace his::theme::chatter
