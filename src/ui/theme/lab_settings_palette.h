#pragma once

// The fixed colours of the laboratory settings (ARGB), light and dark: the band behind the tab
// bar, the selected tab's indicator and the divider of the analysis edit dialog.

#include "ui/theme/themed_argb.h"

namespace his::theme::labSettings {

inline constexpr ThemedArgb tabBand{0xFFFFFFFF, 0xFF1A1C1E};
inline constexpr ThemedArgb tabIndicator{0xFF2DC0E5, 0xFF2DC0E5};
inline constexpr ThemedArgb editDivider{0xFF000000, 0xFF44474E};

} // namespace his::theme::labSettings
