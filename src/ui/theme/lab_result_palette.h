#pragma once

// The fixed colours of the laboratory result table (ARGB): a line flagged high, the rows'
// separator, the cancel icon and the value-list icon; of the confirmation dialog's toolbar and
// result boxes; and of the result view: its texts and the high and low marks.

#include <cstdint>

namespace his::theme::labResult {

inline constexpr std::uint32_t highRow = 0xFFFFCDD2;
inline constexpr std::uint32_t separator = 0x0F163194;
inline constexpr std::uint32_t cancel = 0xA6071F73;
inline constexpr std::uint32_t valueList = 0xFF2B4399;

inline constexpr std::uint32_t toolbarIcon = 0xA6071F73;
inline constexpr std::uint32_t resultOnClear = 0xFF2B4399;  // a result box without colour
inline constexpr std::uint32_t resultOnColour = 0xFFFFFFFF;
inline constexpr std::uint32_t adviceContinue = 0xFF163194;

inline constexpr std::uint32_t viewText = 0xFF2B4399;
inline constexpr std::uint32_t highMark = 0xFFE53935;
inline constexpr std::uint32_t lowMark = 0xFF1E88E5;

} // namespace his::theme::labResult
