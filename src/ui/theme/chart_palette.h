#pragma once

// The fixed colours of chart series (ARGB), light and dark: every chart of one measure looks the
// same wherever it is placed; the dark theme's lines stand out on its dark cards.

#include "ui/theme/themed_argb.h"

namespace his::theme::chart {

inline constexpr ThemedArgb green{0xFF147F49, 0xFF5CC98A};
inline constexpr ThemedArgb coral{0xFFF45252, 0xFFF47A7A};
inline constexpr ThemedArgb yellow{0xFDF7EC01, 0xFDF7EC01};
inline constexpr ThemedArgb brand{0xFF2B4399, 0xFFB8C4FF};
inline constexpr ThemedArgb errorRed{0xFFD30D0D, 0xFFFF6B6B};
inline constexpr ThemedArgb deepBlue{0xFF163194, 0xFF8FA2F0};
inline constexpr ThemedArgb blue{0xFF2264E5, 0xFF7EA6FF};

// The toolkit's named colours.
inline constexpr ThemedArgb amber{0xFFFFC107, 0xFFFFC107};
inline constexpr ThemedArgb cyan{0xFF00BCD4, 0xFF00BCD4};
inline constexpr ThemedArgb red{0xFFF44336, 0xFFFF7961};
inline constexpr ThemedArgb deepPurple{0xFF673AB7, 0xFFB39DDB};
inline constexpr ThemedArgb greenAccent{0xFF69F0AE, 0xFF69F0AE};
inline constexpr ThemedArgb deepPurpleAccent{0xFF7C4DFF, 0xFFB388FF};

// The clinical measures.
inline constexpr ThemedArgb respiratoryRate = green;
inline constexpr ThemedArgb heartRate = coral;
inline constexpr ThemedArgb temperature = yellow;
inline constexpr ThemedArgb lowerBloodPressure = brand;
inline constexpr ThemedArgb upperBloodPressure = errorRed;

// The hover box of a chart's trackball, under the theme's text on the brand colour.
inline constexpr ThemedArgb trackball{0xFF2264E5, 0xFFB8C4FF};

} // namespace his::theme::chart
