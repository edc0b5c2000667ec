#pragma once

// The fixed colours of chart series (ARGB), the same in both themes: every chart of one measure
// looks the same wherever it is placed.

#include <cstdint>

namespace his::theme::chart {

inline constexpr std::uint32_t green = 0xFF147F49;
inline constexpr std::uint32_t coral = 0xFFF45252;
inline constexpr std::uint32_t yellow = 0xFDF7EC01;
inline constexpr std::uint32_t brand = 0xFF2B4399;
inline constexpr std::uint32_t errorRed = 0xFFD30D0D;
inline constexpr std::uint32_t deepBlue = 0xFF163194;
inline constexpr std::uint32_t blue = 0xFF2264E5;

// The toolkit's named colours.
inline constexpr std::uint32_t amber = 0xFFFFC107;
inline constexpr std::uint32_t cyan = 0xFF00BCD4;
inline constexpr std::uint32_t red = 0xFFF44336;
inline constexpr std::uint32_t deepPurple = 0xFF673AB7;
inline constexpr std::uint32_t greenAccent = 0xFF69F0AE;
inline constexpr std::uint32_t deepPurpleAccent = 0xFF7C4DFF;

// The clinical measures.
inline constexpr std::uint32_t respiratoryRate = green;
inline constexpr std::uint32_t heartRate = coral;
inline constexpr std::uint32_t temperature = yellow;
inline constexpr std::uint32_t lowerBloodPressure = brand;
inline constexpr std::uint32_t upperBloodPressure = errorRed;

// The tooltip of a chart's trackball.
inline constexpr std::uint32_t trackball = blue;

} // namespace his::theme::chart
