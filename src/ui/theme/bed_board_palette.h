#pragma once

// The fixed colours of the bed board and the bed booking calendar (ARGB), light and dark.

#include "ui/theme/themed_argb.h"

namespace his::theme::bedBoard {

inline constexpr ThemedArgb patientDot{0xFFF45252, 0xFFF45252};   // a bed whose stay has a named patient
inline constexpr ThemedArgb codeBadge{0xFFFFB300, 0xFFFFB300};    // the amber circle with the bed's code
inline constexpr ThemedArgb onCodeBadge{0xFF1C1B1F, 0xFF1C1B1F};
inline constexpr ThemedArgb weekendDay{0xFFF1F3FA, 0xFF2E3137};   // Saturdays and Sundays of the calendar
inline constexpr ThemedArgb pendingBooking{0xFF1E63D6, 0xFF2F6FE0};
inline constexpr ThemedArgb cancelledBooking{0xFFD32F2F, 0xFFC62828};
inline constexpr ThemedArgb occupiedBooking{0xFF2E7D32, 0xFF2E7D32};
inline constexpr ThemedArgb otherBooking{0xFF757575, 0xFF616161};
inline constexpr ThemedArgb onBooking{0xFFFFFFFF, 0xFFFFFFFF};

} // namespace his::theme::bedBoard
