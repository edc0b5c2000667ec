#pragma once

// The product's colours that core code hands on as data (ARGB): the brand colour, which the
// sidebar starts with until the environment's BRAND_COLOR or the workstation's SIDEBAR_COLOR
// replaces it, and the colour of the window's application-switcher label.

#include <cstdint>

namespace his {

inline constexpr std::uint32_t kBrandColor = 0xFF2B4399;
inline constexpr std::uint32_t kSwitcherLabelColor = 0xFFAAAAAA;

} // namespace his
