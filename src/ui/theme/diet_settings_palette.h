#pragma once

// The fixed colours of the diet settings tables (ARGB), light and dark: the edit and delete
// buttons of the rows and the "Continue" of their pop-ups.

#include "ui/theme/themed_argb.h"

namespace his::theme::dietSettings {

inline constexpr ThemedArgb change{0xFF163194, 0xFFB8C4FF};
inline constexpr ThemedArgb remove{0xFFC62828, 0xFFFFB4AB};

} // namespace his::theme::dietSettings
