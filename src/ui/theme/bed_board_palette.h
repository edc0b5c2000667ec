#pragma once

// The fixed colours of the bed board and the bed booking calendar (ARGB), light and dark.

#include "ui/theme/themed_argb.h"

namespace his::theme::bedBoard {

inline constexpr ThemedArgb patientDot{0xFFF45252, 0xFFF45252};   // a bed whose stay has a named patient
inline constexpr ThemedArgb codeBadge{0xFFFFB300, 0xFFFFB300};    // the amber circle with the bed's code
inline constexpr ThemedArgb onCodeBadge{0xFF1C1B1F, 0xFF1C1B1F};
inline constexpr ThemedArgb weekendDay{0x0F163194, 0x26A9B8F0};   // Saturdays and Sundays of the calendar, over the cell
inline constexpr ThemedArgb bookBorder{0xFFBDC4DF, 0xFF4A5068};   // the calendar's cell and card edges
inline constexpr ThemedArgb pendingBooking{0xFF1E63D6, 0xFF2F6FE0};
inline constexpr ThemedArgb cancelledBooking{0xFFD32F2F, 0xFFC62828};
inline constexpr ThemedArgb occupiedBooking{0xFF2E7D32, 0xFF2E7D32};
inline constexpr ThemedArgb otherBooking{0xFFE0E0E0, 0xFFE0E0E0};  // a status of none of the three
inline constexpr ThemedArgb onBooking{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb figureArrow{0xFF2B4399, 0xFFB8C4FF};  // the occupancy card's arrow
inline constexpr ThemedArgb onOtherBooking{0xFF1C1B1F, 0xFF1C1B1F};

} // namespace his::theme::bedBoard
