#pragma once

// The fixed colours of the result entry (ARGB): the urgent rows of its work list.

#include <cstdint>

namespace his::theme::labExamination {

// The material red 0xF44336 at the alpha 44 (300 cut to its low 8 bits).
inline constexpr std::uint32_t urgentRow = 0x2CF44336;

} // namespace his::theme::labExamination
