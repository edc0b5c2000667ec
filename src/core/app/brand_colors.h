#pragma once

// The product's colours that core code hands on as data (ARGB): the brand colour, which the
// sidebar starts with until the environment's BRAND_COLOR or the workstation's SIDEBAR_COLOR
// replaces it, and the colour of the window's application-switcher label.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace his {

inline constexpr std::uint32_t kBrandColor = 0xFF2B4399;
inline constexpr std::uint32_t kSwitcherLabelColor = 0xFFAAAAAA;

// BRAND_COLOR as an ARGB value: decimal digits, or hexadecimal digits after "0x"; surrounding
// blanks allowed. Anything else, or a value beyond 32 bits, is no colour.
std::optional<std::uint32_t> parseBrandColor(std::string_view text);
// The environment's BRAND_COLOR text; nothing when it has none or is not loaded yet.
std::optional<std::string> envBrandColorText();

} // namespace his
