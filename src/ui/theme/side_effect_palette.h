#pragma once

// The fixed colours of the adverse drug reaction sheet (ARGB), light and dark: the sheet is a copy
// of the paper form, so its amber boxes and the black text on them stay the same in both themes.

#include "ui/theme/themed_argb.h"

namespace his::theme::sideEffect {

inline constexpr ThemedArgb amber{0xFFFFD54F, 0xFFFFD54F};
inline constexpr ThemedArgb onAmber{0xFF000000, 0xFF000000};

} // namespace his::theme::sideEffect
