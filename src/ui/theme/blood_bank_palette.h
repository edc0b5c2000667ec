#pragma once

// The fixed colours of the blood bank (ARGB), light and dark.

#include "ui/theme/themed_argb.h"

namespace his::theme::bloodBank {

// The track of a donor-registration switch that is on; lighter over the dark page.
inline constexpr ThemedArgb donorSwitchTrack{0xFF2B4399, 0xFF6F86E0};

} // namespace his::theme::bloodBank
