#pragma once

// The fixed colours of the billing sample screens (ARGB), light and dark: the payment summary's
// box and amount, the user billing table's chips and services badge.

#include "ui/theme/themed_argb.h"

namespace his::theme::billingSample {

inline constexpr ThemedArgb summaryBox{0xFFE5F6FB, 0xFF1F2A44};  // light blue
inline constexpr ThemedArgb summaryAmount{0xFF006A60, 0xFF7DD3C8};  // teal
// The membership chip: outlined, its dot and text in red for "Дараа", cyan otherwise.
inline constexpr ThemedArgb membershipLater{0xFFC62828, 0xFFFFB4AB};
inline constexpr ThemedArgb membershipPlain{0xFF096F88, 0xFF8BDDF5};
// The payment-state chip: greens when paid, reds otherwise.
inline constexpr ThemedArgb paidFill{0xFFE0FCEE, 0xFF173528};
inline constexpr ThemedArgb paidDot{0xFF38A06C, 0xFF6FCF97};
inline constexpr ThemedArgb paidText{0xFF147F49, 0xFF9BE3B8};
inline constexpr ThemedArgb unpaidFill{0xFFFFEDEF, 0xFF3B2527};
inline constexpr ThemedArgb unpaidDot{0xFFEF5365, 0xFFFF8A95};
inline constexpr ThemedArgb unpaidText{0xFFD1283D, 0xFFFFB4AB};
inline constexpr ThemedArgb servicesBadge{0xFFE9EDF5, 0xFF2E3137};

} // namespace his::theme::billingSample
