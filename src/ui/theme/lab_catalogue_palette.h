#pragma once

// The fixed colours of the laboratory catalogue pages (ARGB): the edit and delete buttons of the
// rows and the "Continue" of their popups.

#include <cstdint>

namespace his::theme::labCatalogue {

inline constexpr std::uint32_t change = 0xFF163194;
inline constexpr std::uint32_t remove = 0xFFF45252;

} // namespace his::theme::labCatalogue
