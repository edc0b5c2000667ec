#pragma once

// The fixed colours of the rate gauge (ARGB), light and dark: its five bands from good to bad.

#include "ui/theme/themed_argb.h"

namespace his::theme::gauge {

inline constexpr ThemedArgb good{0xFF8BE724, 0xFF8BE724};      // green
inline constexpr ThemedArgb fair{0xFFFFDF10, 0xFFFFDF10};      // yellow
inline constexpr ThemedArgb middling{0xFFFFBA00, 0xFFFFBA00};  // amber
inline constexpr ThemedArgb poor{0xFFFF4100, 0xFFFF4100};      // orange
inline constexpr ThemedArgb bad{0xFFDD3800, 0xFFDD3800};       // red

} // namespace his::theme::gauge
