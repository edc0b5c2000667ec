#pragma once

// The fixed colours of the practitioner profile and its workstation settings card (ARGB), the
// same in both themes.

#include <cstdint>

namespace his::theme::practitionerProfile {

inline constexpr std::uint32_t name = 0xFF0A2999;         // the practitioner's name
inline constexpr std::uint32_t chipTint = 0x1A0A2999;     // package chips: 10 % of the name colour
inline constexpr std::uint32_t chipText = 0xFF0A2999;
inline constexpr std::uint32_t upload = 0xFF2B4399;       // the signature's upload button
inline constexpr std::uint32_t placeholder = 0x800A2999;  // no signature: the icon at half opacity
inline constexpr std::uint32_t save = 0xFF2B4399;         // the settings card's save icon
inline constexpr std::uint32_t remove = 0xFFE53935;       // delete buttons

} // namespace his::theme::practitionerProfile
