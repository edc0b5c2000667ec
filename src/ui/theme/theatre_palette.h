#pragma once

// The fixed colours of the theatre screens (ARGB), light and dark: the emergency rows of the
// surgery queue, and the free cells and the block text of the plan calendar.

#include "ui/theme/themed_argb.h"

namespace his::theme::theatre {

// The material red 100, and a dark red over the dark page.
inline constexpr ThemedArgb emergencyRow{0xFFFFCDD2, 0xFF4A2528};
// The free cells of the plan calendar: a light grey-blue, and a dark slate over the dark page.
inline constexpr ThemedArgb emptyCell{0xFFEAECF5, 0xFF2A2F3D};
// The text on a surgery block, white on the status colour in both themes.
inline constexpr ThemedArgb blockText{0xFFFFFFFF, 0xFFFFFFFF};

} // namespace his::theme::theatre
