#pragma once

// The fixed colours of the result print list (ARGB): the panel's print and cancel buttons.

#include <cstdint>

namespace his::theme::labPrint {

inline constexpr std::uint32_t toolButton = 0xA6071F73;

} // namespace his::theme::labPrint
