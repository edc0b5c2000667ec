#pragma once

// The fixed colours of the room tiles of the room-occupancy page (ARGB), light and dark.

#include "ui/theme/themed_argb.h"

namespace his::theme::roomSlot {

inline constexpr ThemedArgb selectedFill{0xFF0E7490, 0xFF00677F};
inline constexpr ThemedArgb unavailableFill{0xB3071E73, 0xFF3A3D44};
inline constexpr ThemedArgb freeFill{0xFFDEE4F8, 0xFF2E3137};
inline constexpr ThemedArgb onFilled{0xFFFFFFFF, 0xFFFFFFFF};    // both counts on the first two fills
inline constexpr ThemedArgb capacityText{0xFF076077, 0xFF21C7F1};
inline constexpr ThemedArgb labelBox{0xFFFFFFFF, 0xFF1A1C1E};    // the box behind the room number
inline constexpr ThemedArgb ink{0xFF1C1B1F, 0xFFE2E2E6};         // the room number and a free room's count

} // namespace his::theme::roomSlot
