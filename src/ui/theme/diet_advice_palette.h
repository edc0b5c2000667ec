#pragma once

// The fixed colours of the diet advice list (ARGB), light and dark: the red discontinue button and
// the blue buttons that open a plan and its patient's dietary logs.

#include "ui/theme/themed_argb.h"

namespace his::theme::dietAdvice {

inline constexpr ThemedArgb discontinue{0xFFC62828, 0xFFFFB4AB};
inline constexpr ThemedArgb open{0xFF1565C0, 0xFF9ECAFF};

} // namespace his::theme::dietAdvice
