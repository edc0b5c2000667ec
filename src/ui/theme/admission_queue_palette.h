#pragma once

// The fixed colours of the admission queue (ARGB), light and dark: its admitted and cancelled rows;
// those of the admitted and discharged lists; and the intensive-care queue's completed rows.

#include "ui/theme/themed_argb.h"

namespace his::theme::admissionQueue {

// The material green 0x4CAF50 and red 0xF44336 at 10 %; a little stronger over the dark page.
inline constexpr ThemedArgb approvedRow{0x1A4CAF50, 0x334CAF50};
inline constexpr ThemedArgb cancelledRow{0x1AF44336, 0x33F44336};

} // namespace his::theme::admissionQueue

namespace his::theme::admittedList {

// A discharged stay's row: the material green at 10 %, stronger over the dark page.
inline constexpr ThemedArgb dischargedRow{0x1A4CAF50, 0x334CAF50};
// The legend chips and the record-number cell (material red, orange, yellow, green) with white
// text; the chips darken a fill the text would not read on.
inline constexpr ThemedArgb redFlag{0xFFF44336, 0xFFF44336};
inline constexpr ThemedArgb allergy{0xFFFF9800, 0xFFFF9800};
inline constexpr ThemedArgb fallRisk{0xFFFFEB3B, 0xFFFFEB3B};
inline constexpr ThemedArgb cognitiveLoss{0xFF4CAF50, 0xFF4CAF50};
inline constexpr ThemedArgb chipText{0xFFFFFFFF, 0xFFFFFFFF};

} // namespace his::theme::admittedList

namespace his::theme::icuQueue {

// A completed intensive-care request: 0x00A396 at 10 %, stronger over the dark page.
inline constexpr ThemedArgb completedRow{0x1A00A396, 0x3300A396};

} // namespace his::theme::icuQueue
