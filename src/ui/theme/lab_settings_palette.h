#pragma once

// The fixed colours of the laboratory settings (ARGB): the band behind the tab bar, the
// selected tab's indicator and the divider of the analysis edit dialog.

#include <cstdint>

namespace his::theme::labSettings {

inline constexpr std::uint32_t tabBand = 0xFFFFFFFF;
inline constexpr std::uint32_t tabIndicator = 0xFF2DC0E5;
inline constexpr std::uint32_t editDivider = 0xFF000000;

} // namespace his::theme::labSettings
