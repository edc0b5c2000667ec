#pragma once

// The fixed colours of the waiting-room board (ARGB). The right panel, the on-hold fill and the
// called icon have a dark-theme value of their own, so that the texts on them read there too; the
// light theme's are the board's given colours.

#include <cstdint>

#include "ui/theme/theme.h"

namespace his::theme::receptionBoard {

// A colour with a value per theme, read where it is drawn: the value of the theme applied then.
struct ThemedArgb {
    std::uint32_t light;
    std::uint32_t dark;
    operator std::uint32_t() const { return current().dark ? dark : light; }
};

inline constexpr std::uint32_t inServiceFill = 0xFF163194;  // deep blue
// Amber; in the dark a deep amber under the white text (5.5:1).
inline constexpr ThemedArgb onHoldFill{0xFFFFC107, 0xFF8A6100};
inline constexpr std::uint32_t onFilled = 0xFFFFFFFF;  // text and status cards on a fill
inline constexpr ThemedArgb calledIcon{0xFF163194, 0xFFB8C4FF};
inline constexpr std::uint32_t statusFallback = 0xFF163194;  // a status without a colour of its own
// The right panel; in the dark the raised surface under the theme's light texts (10:1).
inline constexpr ThemedArgb panel{0xFFFFFFFF, 0xFF2E3137};

} // namespace his::theme::receptionBoard
