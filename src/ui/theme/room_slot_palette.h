#pragma once

// The fixed colours of the room tiles of the room-occupancy page (ARGB), the same in both themes.

#include <cstdint>

namespace his::theme::roomSlot {

inline constexpr std::uint32_t selectedFill = 0xFF21C7F1;
inline constexpr std::uint32_t unavailableFill = 0x6C071E73;
inline constexpr std::uint32_t freeFill = 0xFFDEE4F8;
inline constexpr std::uint32_t onFilled = 0xFFFFFFFF;    // both counts on the first two fills
inline constexpr std::uint32_t capacityText = 0xFF21C7F1;
inline constexpr std::uint32_t labelBox = 0xFFFFFFFF;    // the box behind the room number
inline constexpr std::uint32_t ink = 0xFF1C1B1F;         // the room number and a free room's count

} // namespace his::theme::roomSlot
