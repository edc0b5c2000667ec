#pragma once

// The fixed colours of medication administration (ARGB): the cards of each status, the calendar's
// cells and borders, and the day dialog's action buttons, their text and the count badge.

#include <cstdint>

namespace his::theme::medication {

inline constexpr std::uint32_t active = 0xFFF5F5F5;
inline constexpr std::uint32_t given = 0xFFBBDEFB;
inline constexpr std::uint32_t skipped = 0xFFFFE0B2;
inline constexpr std::uint32_t refused = 0xFFFFCDD2;
inline constexpr std::uint32_t otherStatus = 0xFFE0E0E0;  // grey 300
inline constexpr std::uint32_t slotBorder = 0xFFE0E0E0;

inline constexpr std::uint32_t calendarCell = 0xFFFFFFFF;
inline constexpr std::uint32_t calendarBorder = 0xFFDEE3F8;

inline constexpr std::uint32_t givenAction = 0xFF2196F3;
inline constexpr std::uint32_t skippedAction = 0xFF37474F;
inline constexpr std::uint32_t refusedAction = 0xFFF44336;
inline constexpr std::uint32_t onAction = 0xFFFFFFFF;  // the text and icon on an action's colour

} // namespace his::theme::medication
