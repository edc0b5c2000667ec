#pragma once

// The fixed colours of the payment dashboard (ARGB), light and dark: the figures' values on their
// cards and the chart's series of paid credit notes.

#include "ui/theme/themed_argb.h"

namespace his::theme::paymentDashboard {

inline constexpr ThemedArgb paidFigure{0xFF2B4399, 0xFFB8C4FF};     // the count and the income
inline constexpr ThemedArgb notPaidFigure{0xFFC62828, 0xFFFF9E9E};  // what is left to pay
inline constexpr ThemedArgb returnsFigure{0xFF096F88, 0xFF8BDDF5};  // the credit notes
inline constexpr ThemedArgb returnsSeries{0xFF2196F3, 0xFF64B5F6};  // the toolkit's blue

} // namespace his::theme::paymentDashboard
