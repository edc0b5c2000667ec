#pragma once

// The fixed colours of the confirmation matrix (ARGB), light and dark: the borders, the confirmed
// tile, the high result and the marks, the low arrow, the sort icon and the two count buttons.

#include "ui/theme/themed_argb.h"

namespace his::theme::labConfirmMatrix {

inline constexpr ThemedArgb border{0xFFE0E0E0, 0xFF44474E};
inline constexpr ThemedArgb confirmedFill{0xFFC8E6C9, 0xFF1E4620};
inline constexpr ThemedArgb confirmedBorder{0xFF4CAF50, 0xFF81C784};
inline constexpr ThemedArgb high{0xFFA01818, 0xFFFF8A80};
inline constexpr ThemedArgb low{0xFF2196F3, 0xFF90CAF9};
inline constexpr ThemedArgb result{0xFF000000, 0xFFE2E2E6};
inline constexpr ThemedArgb retestMark{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb confirmMark{0xFF4CAF50, 0xFF81C784};
inline constexpr ThemedArgb sortIcon{0xFF2B4399, 0xFFB8C4FF};
inline constexpr ThemedArgb countBorder{0xFF21C7F1, 0xFF21C7F1};
// The count buttons' label and the pill of the count, and the count on the pill.
inline constexpr ThemedArgb countText{0xFF2B4399, 0xFFB8C4FF};
inline constexpr ThemedArgb onCount{0xFFFFFFFF, 0xFF1A1C1E};

} // namespace his::theme::labConfirmMatrix
