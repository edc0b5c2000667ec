#pragma once

// The fixed colours of the appointment widgets (ARGB), the same in both themes: slot chips,
// time chips and queue number chips.

#include <cstdint>

namespace his::theme::appointment {

inline constexpr std::uint32_t selectedFill = 0xFF6699FF;
inline constexpr std::uint32_t onSelected = 0xFFFFFFFF;
inline constexpr std::uint32_t passedFill = 0xFFF6F8FE;
inline constexpr std::uint32_t passedText = 0xA30A2999;  // dark blue at 64 %
// The dark theme's passed slot keeps its light box: its text at 80 % reads on it.
inline constexpr std::uint32_t passedTextOnDark = 0xCC0A2999;
constexpr std::uint32_t passedTextIn(bool dark) { return dark ? passedTextOnDark : passedText; }
inline constexpr std::uint32_t closedFill = 0xFF9E9E9E;  // disabled, cancelled or full
inline constexpr std::uint32_t onClosed = 0xFFFFFFFF;
inline constexpr std::uint32_t otherFill = 0xFFEDF1FD;
inline constexpr std::uint32_t onOther = 0xFFFFFFFF;
inline constexpr std::uint32_t activeFill = 0xFFD8F5F3;
inline constexpr std::uint32_t activeText = 0xFF006A60;
inline constexpr std::uint32_t timeSelectedFill = 0xFF2B4399;
inline constexpr std::uint32_t onTimeSelected = 0xFFFFFFFF;
inline constexpr std::uint32_t timeFill = 0xFFEDF1FD;
inline constexpr std::uint32_t timeText = 0xFF2B4399;
inline constexpr std::uint32_t queueTakenFill = 0xFFF6F8FE;
inline constexpr std::uint32_t queueTakenText = 0xA30A2999;
inline constexpr std::uint32_t queueChosenFill = 0xFF2264E5;  // blue
inline constexpr std::uint32_t onQueueChosen = 0xFFFFFFFF;
inline constexpr std::uint32_t queueFreeFill = 0xFFD8F5F3;
inline constexpr std::uint32_t queueFreeText = 0xFF006A60;
inline constexpr std::uint32_t serviceBox = 0xFFE5F6FB;  // light blue
// The booking cards: a note on light blue, a warning on pale red, the red flags' text.
inline constexpr std::uint32_t noteBox = 0xFFE3F2FD;
inline constexpr std::uint32_t noteText = 0xFF1E88E5;
inline constexpr std::uint32_t warningBox = 0xFFFFEBEE;
inline constexpr std::uint32_t warningText = 0xFFE53935;
// The booking dialogs: the cancel popup's red, its outlined button, the grey after the name.
inline constexpr std::uint32_t cancelRed = 0xFFD30D0D;
inline constexpr std::uint32_t cancelOutline = 0xA00C216E;
inline constexpr std::uint32_t nameSuffix = 0xFF4B4C4D;
// A status label whose status has no colour of its own; the text of a fulfilled booking.
inline constexpr std::uint32_t statusFallback = 0xFF2B4399;
// The calendar's booked cells: their text (a fulfilled booking's in dark blue) and the badge of
// the duration.
inline constexpr std::uint32_t onBookedCell = 0xFFFFFFFF;
inline constexpr std::uint32_t fulfilledText = 0xFF2B4399;
inline constexpr std::uint32_t durationBadge = 0xFF6699FF;
inline constexpr std::uint32_t onDurationBadge = 0xFFFFFFFF;
// The appointment calendar: the grid's lines, the resource tabs' indicator, the column heads'
// names and their kind chips.
inline constexpr std::uint32_t calendarBorder = 0xFFDEE3F8;
inline constexpr std::uint32_t resourceTabIndicator = 0xFF2DC0E5;
inline constexpr std::uint32_t columnName = 0xFF0A2999;
inline constexpr std::uint32_t practitionerChip = 0xFF0A2999;
inline constexpr std::uint32_t equipmentChip = 0xFFFFC107;  // amber
inline constexpr std::uint32_t locationChip = 0xFF4CAF50;   // green
inline constexpr std::uint32_t unknownChip = 0xFFF6F8FE;
// The appointment screen's view strip: its left line, the chosen view's fill and icon.
inline constexpr std::uint32_t viewStripBorder = 0xFFDEE4F8;
inline constexpr std::uint32_t viewChosenFill = 0xFF2B4399;
inline constexpr std::uint32_t onViewChosen = 0xFFFFFFFF;
inline constexpr std::uint32_t viewFill = 0xFFFFFFFF;
inline constexpr std::uint32_t viewIcon = 0xFF2B4399;

} // namespace his::theme::appointment
