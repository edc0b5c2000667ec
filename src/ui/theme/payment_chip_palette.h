#pragma once

// The fixed colours of the paid and not-paid chips (ARGB), light and dark.

#include "ui/theme/themed_argb.h"

namespace his::theme::paymentChip {

inline constexpr ThemedArgb paidText{0xFF006A60, 0xFF7DD3C8};
inline constexpr ThemedArgb paidFill{0xFFD8F5F3, 0xFF173532};
inline constexpr ThemedArgb notPaidText{0xFFD30D0D, 0xFFFFB4AB};
inline constexpr ThemedArgb notPaidFill{0xFFFFEDEF, 0xFF3B2527};

} // namespace his::theme::paymentChip
