#pragma once

// The fixed colours of the laboratory result table (ARGB), light and dark: a line flagged high,
// the rows' separator, the cancel icon and the value-list icon; of the confirmation dialog's
// toolbar and result boxes; and of the result view: its texts and the high and low marks.

#include "ui/theme/themed_argb.h"

namespace his::theme::labResult {

inline constexpr ThemedArgb highRow{0xFFFFCDD2, 0xFF4A2528};
inline constexpr ThemedArgb separator{0x0F163194, 0x1FE2E2E6};
inline constexpr ThemedArgb cancel{0xA6071F73, 0xB3E2E2E6};
inline constexpr ThemedArgb valueList{0xFF2B4399, 0xFFB8C4FF};

inline constexpr ThemedArgb toolbarIcon{0xA6071F73, 0xB3E2E2E6};
inline constexpr ThemedArgb resultOnClear{0xFF2B4399, 0xFFB8C4FF};  // a result box without colour
inline constexpr ThemedArgb resultOnColour{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb adviceContinue{0xFF163194, 0xFFB8C4FF};

inline constexpr ThemedArgb viewText{0xFF2B4399, 0xFFB8C4FF};
inline constexpr ThemedArgb highMark{0xFFE53935, 0xFFFF8A80};
inline constexpr ThemedArgb lowMark{0xFF1E88E5, 0xFF90CAF9};

} // namespace his::theme::labResult
