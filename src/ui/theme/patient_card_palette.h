#pragma once

// The fixed colours of the patient card and of the laboratory marks (ARGB), light and dark: a
// clinical warning looks the same wherever it is shown.

#include "ui/theme/themed_argb.h"

namespace his::theme::patientCard {

inline constexpr ThemedArgb criticalHigh{0xFFC62828, 0xFFFF8A80};  // deep red
inline constexpr ThemedArgb criticalLow{0xFFA14F00, 0xFFFFB74D};   // deep orange
inline constexpr ThemedArgb blackListBorder{0xFF21C7F0, 0xFF21C7F0};
inline constexpr ThemedArgb photoBorder{0xFF21C7F1, 0xFF21C7F1};
inline constexpr ThemedArgb addButtonFill{0xFFE5F6FB, 0xFF1F2A44};
inline constexpr ThemedArgb addButtonIcon{0xFF2B4399, 0xFFB8C4FF};
inline constexpr ThemedArgb resultHigh{0xFFD30D0D, 0xFFFF8A80};
inline constexpr ThemedArgb resultLow{0xFF00756C, 0xFF4DD0C4};
inline constexpr ThemedArgb resultHeader{0xFFF6F8FE, 0xFF2E3137};  // the ground of the result tables' headers
inline constexpr ThemedArgb resultTrend{0xFF2264E5, 0xFF7EA6FF};   // the line of a result's trend

} // namespace his::theme::patientCard
