#pragma once

// The fixed colours of the blood bank (ARGB), light and dark.

#include "ui/theme/themed_argb.h"

namespace his::theme::bloodBank {

// The track of a donor-registration switch that is on; lighter over the dark page.
inline constexpr ThemedArgb donorSwitchTrack{0xFF2B4399, 0xFF6F86E0};

// The observation table of an adverse reaction: the cells' left and bottom lines, the table's top
// and right lines, and the heading row's shade.
inline constexpr ThemedArgb observationCellLine{0xFFE0E0E0, 0xFF44474E};
inline constexpr ThemedArgb observationTableLine{0xFFF6F8FE, 0xFF2E3137};
inline constexpr ThemedArgb observationHeadingFill{0xFFF6F8FE, 0xFF2E3137};

} // namespace his::theme::bloodBank
