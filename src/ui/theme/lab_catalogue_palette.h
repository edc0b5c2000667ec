#pragma once

// The fixed colours of the laboratory catalogue pages (ARGB), light and dark: the edit and delete
// buttons of the rows and the "Continue" of their popups.

#include "ui/theme/themed_argb.h"

namespace his::theme::labCatalogue {

inline constexpr ThemedArgb change{0xFF163194, 0xFFB8C4FF};
inline constexpr ThemedArgb remove{0xFFC62828, 0xFFFFB4AB};

} // namespace his::theme::labCatalogue
