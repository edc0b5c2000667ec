#pragma once

// The fixed colours of the telemedicine answer page (ARGB), light and dark.

#include "ui/theme/themed_argb.h"

namespace his::theme::telemedicine {

inline constexpr ThemedArgb continueFill{0xFF2B4399, 0xFFB8C4FF};
// The answers, on the answer page's white paper in both themes: 0xFF4B4C4D at 80 %.
inline constexpr ThemedArgb answerText{0xCC4B4C4D, 0xCC4B4C4D};

} // namespace his::theme::telemedicine
