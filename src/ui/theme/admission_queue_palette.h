#pragma once

// The fixed colours of the admission queue (ARGB), light and dark: its admitted and cancelled rows.

#include "ui/theme/themed_argb.h"

namespace his::theme::admissionQueue {

// The material green 0x4CAF50 and red 0xF44336 at 10 %; a little stronger over the dark page.
inline constexpr ThemedArgb approvedRow{0x1A4CAF50, 0x334CAF50};
inline constexpr ThemedArgb cancelledRow{0x1AF44336, 0x33F44336};

} // namespace his::theme::admissionQueue
