#pragma once

// The fixed colours of the patient card and of the laboratory marks (ARGB), the same in both
// themes: a clinical warning looks the same wherever it is shown.

#include <cstdint>

namespace his::theme::patientCard {

inline constexpr std::uint32_t criticalHigh = 0xFFF44336;  // the toolkit's red
inline constexpr std::uint32_t criticalLow = 0xFFFF9800;   // the toolkit's orange
inline constexpr std::uint32_t blackListBorder = 0xFF21C7F0;
inline constexpr std::uint32_t photoBorder = 0xFF21C7F1;
inline constexpr std::uint32_t addButtonFill = 0xFFE5F6FB;
inline constexpr std::uint32_t addButtonIcon = 0xFF2B4399;
inline constexpr std::uint32_t resultHigh = 0xFFD30D0D;
inline constexpr std::uint32_t resultLow = 0xFF00A396;
inline constexpr std::uint32_t resultHeader = 0xFFF6F8FE;  // the ground of the result tables' headers
inline constexpr std::uint32_t resultTrend = 0xFF2264E5;   // the line of a result's trend

} // namespace his::theme::patientCard
