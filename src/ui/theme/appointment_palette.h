#pragma once

// The fixed colours of the appointment widgets (ARGB), light and dark: slot chips, time chips
// and queue number chips.

#include "ui/theme/themed_argb.h"

namespace his::theme::appointment {

inline constexpr ThemedArgb selectedFill{0xFF2F5FD0, 0xFF2F52C2};
inline constexpr ThemedArgb onSelected{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb passedFill{0xFFF6F8FE, 0xFF2E3137};
inline constexpr ThemedArgb passedText{0xD90A2999, 0xB3E2E2E6};  // dark blue at 85 %; the text at 70 %
inline constexpr ThemedArgb closedFill{0xFF666666, 0xFF5A5D66};  // disabled, cancelled or full
inline constexpr ThemedArgb onClosed{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb otherFill{0xFFEDF1FD, 0xFF2E3137};
inline constexpr ThemedArgb onOther{0xFF2B4399, 0xFFE2E2E6};
inline constexpr ThemedArgb activeFill{0xFFD8F5F3, 0xFF173532};
inline constexpr ThemedArgb activeText{0xFF006A60, 0xFF7DD3C8};
inline constexpr ThemedArgb timeSelectedFill{0xFF2B4399, 0xFFB8C4FF};
inline constexpr ThemedArgb onTimeSelected{0xFFFFFFFF, 0xFF1A1C1E};
inline constexpr ThemedArgb timeFill{0xFFEDF1FD, 0xFF2E3137};
inline constexpr ThemedArgb timeText{0xFF2B4399, 0xFFB8C4FF};
inline constexpr ThemedArgb queueTakenFill{0xFFF6F8FE, 0xFF2E3137};
inline constexpr ThemedArgb queueTakenText{0xD90A2999, 0xB3E2E2E6};
inline constexpr ThemedArgb queueChosenFill{0xFF2264E5, 0xFF2F52C2};  // blue
inline constexpr ThemedArgb onQueueChosen{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb queueFreeFill{0xFFD8F5F3, 0xFF173532};
inline constexpr ThemedArgb queueFreeText{0xFF006A60, 0xFF7DD3C8};
inline constexpr ThemedArgb serviceBox{0xFFE5F6FB, 0xFF1F2A44};  // light blue
// The booking cards: a note on light blue, a warning on pale red, the red flags' text.
inline constexpr ThemedArgb noteBox{0xFFE3F2FD, 0xFF1F2A44};
inline constexpr ThemedArgb noteText{0xFF0D47A1, 0xFFAFC6FF};
inline constexpr ThemedArgb warningBox{0xFFFFEBEE, 0xFF3B2527};
inline constexpr ThemedArgb warningText{0xFFB71C1C, 0xFFFFB4AB};
// The booking dialogs: the cancel popup's red (its texts and its confirm button), its outlined
// button, the grey after the name.
inline constexpr ThemedArgb cancelRed{0xFFD30D0D, 0xFFFFB4AB};
inline constexpr ThemedArgb cancelOutline{0xA00C216E, 0xFFC4C6D0};
inline constexpr ThemedArgb nameSuffix{0xFF4B4C4D, 0xFFC4C6D0};
// A status label whose status has no colour of its own; the text of a fulfilled booking.
inline constexpr ThemedArgb statusFallback{0xFF2B4399, 0xFF2F52C2};
// The calendar's booked cells: their text (a fulfilled booking's in dark blue, on the status
// colour the status table gives) and the badge of the duration.
inline constexpr ThemedArgb onBookedCell{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb fulfilledText{0xFF2B4399, 0xFF2B4399};
inline constexpr ThemedArgb durationBadge{0xFFE5F6FB, 0xFF2F52C2};
inline constexpr ThemedArgb onDurationBadge{0xFF2B4399, 0xFFFFFFFF};
// The appointment calendar: the grid's lines, the resource tabs' indicator, the column heads'
// names and their kind chips (outlined, their text in the chip's colour).
inline constexpr ThemedArgb calendarBorder{0xFFDEE3F8, 0xFF44474E};
inline constexpr ThemedArgb resourceTabIndicator{0xFF2DC0E5, 0xFF2DC0E5};
inline constexpr ThemedArgb columnName{0xFF0A2999, 0xFFEBF0FA};
inline constexpr ThemedArgb practitionerChip{0xFF0A2999, 0xFFB8C4FF};
inline constexpr ThemedArgb equipmentChip{0xFF8A6100, 0xFFFFC107};  // amber
inline constexpr ThemedArgb locationChip{0xFF337636, 0xFF81C784};   // green
inline constexpr ThemedArgb unknownChip{0xFF5A6480, 0xFFC4C6D0};
// The appointment screen's view strip: its left line, the chosen view's fill and icon.
inline constexpr ThemedArgb viewStripBorder{0xFFDEE4F8, 0xFF44474E};
inline constexpr ThemedArgb viewChosenFill{0xFF2B4399, 0xFFB8C4FF};
inline constexpr ThemedArgb onViewChosen{0xFFFFFFFF, 0xFF1A1C1E};
inline constexpr ThemedArgb viewFill{0xFFFFFFFF, 0xFF2E3137};
inline constexpr ThemedArgb viewIcon{0xFF2B4399, 0xFFB8C4FF};

} // namespace his::theme::appointment
