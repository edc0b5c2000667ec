#pragma once

// The fixed colours of the meal calendar (ARGB), light and dark: the four meal cards in the
// calendar's meal order (breakfast, lunch, snacks/tea, dinner) with their white text, and the
// empty cells of the grid.

#include <array>

#include "ui/theme/themed_argb.h"

namespace his::theme::diet {

inline constexpr std::array<ThemedArgb, 4> mealCard{{
    {0xFF0E7490, 0xFF0E6F8A},
    {0xFF00796B, 0xFF00756B},
    {0xFFB45309, 0xFF8F5600},
    {0xFFC62828, 0xFFB02E2E},
}};
inline constexpr ThemedArgb onMealCard{0xFFFFFFFF, 0xFFFFFFFF};
inline constexpr ThemedArgb emptyCell{0xFFF7F9FC, 0xFF23262B};
inline constexpr ThemedArgb emptyCellBorder{0xFFE3E8F0, 0xFF3A3F47};

} // namespace his::theme::diet
