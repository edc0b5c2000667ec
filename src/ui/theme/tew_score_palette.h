#pragma once

// The fixed colours of the TEW score card (ARGB), light and dark: the parameter names, the value
// cells, the chosen cell and the empty colour swatch.

#include "ui/theme/themed_argb.h"

namespace his::theme::tew_score {

inline constexpr ThemedArgb nameFill{0xFF2A56C6, 0xFF2F52C2};
inline constexpr ThemedArgb onName{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb cellFill{0xFFFFFFFF, 0xFF2E3137};
inline constexpr ThemedArgb cellText{0xFF163194, 0xFFB8C4FF};
inline constexpr ThemedArgb chosenFill{0xFF163194, 0xFF2B4399};
inline constexpr ThemedArgb onChosen{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb cellBorder{0xFFDEE3F8, 0xFF44474E};
inline constexpr ThemedArgb noColor{0xFFFFFFFF, 0xFFFFFFFF};  // the swatch while no level is known

} // namespace his::theme::tew_score
