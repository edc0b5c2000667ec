#pragma once

// The fixed colours of the telemedicine answer page (ARGB), the same in both themes.

#include <cstdint>

namespace his::theme::telemedicine {

inline constexpr std::uint32_t continueFill = 0xFF2B4399;
inline constexpr std::uint32_t answerText = 0xCC4B4C4D;  // 0xFF4B4C4D at 80 %

} // namespace his::theme::telemedicine
