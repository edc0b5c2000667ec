#pragma once

// The fixed colours of the practitioner profile and its workstation settings card (ARGB), light
// and dark.

#include "ui/theme/themed_argb.h"

namespace his::theme::practitionerProfile {

inline constexpr ThemedArgb name{0xFF0A2999, 0xFFEBF0FA};         // the practitioner's name
inline constexpr ThemedArgb chipTint{0x1A0A2999, 0xFF2E3137};     // package chips: 10 % of the name colour
inline constexpr ThemedArgb chipText{0xFF0A2999, 0xFFB8C4FF};
inline constexpr ThemedArgb upload{0xFF2B4399, 0xFFB8C4FF};       // the signature's upload button
inline constexpr ThemedArgb placeholder{0x800A2999, 0x80B8C4FF};  // no signature: the icon at half opacity
inline constexpr ThemedArgb save{0xFF2B4399, 0xFFB8C4FF};         // the settings card's save icon
inline constexpr ThemedArgb remove{0xFFC62828, 0xFFFF8A80};       // delete buttons

} // namespace his::theme::practitionerProfile
