#pragma once

// The fixed colours of the theatre screens (ARGB), light and dark: the emergency rows of the
// surgery queue.

#include "ui/theme/themed_argb.h"

namespace his::theme::theatre {

// The material red 100, and a dark red over the dark page.
inline constexpr ThemedArgb emergencyRow{0xFFFFCDD2, 0xFF4A2528};

} // namespace his::theme::theatre
