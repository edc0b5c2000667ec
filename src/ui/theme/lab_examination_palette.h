#pragma once

// The fixed colours of the result entry (ARGB), light and dark: the urgent rows of its work list.

#include "ui/theme/themed_argb.h"

namespace his::theme::labExamination {

// The material red 0xF44336 at the alpha 44 (300 cut to its low 8 bits); a little stronger over
// the dark page.
inline constexpr ThemedArgb urgentRow{0x2CF44336, 0x40F44336};

} // namespace his::theme::labExamination
