#pragma once

// A fixed colour with a value per theme (ARGB). The light theme's value is the colour the screen
// was drawn in from the start; the dark theme's is chosen so that what is drawn with it, or on
// it, reads on the dark surfaces (tests/ui/theme/palette_contrast_test.cpp holds the pairs).

#include <cstdint>

namespace his::theme {

struct ThemedArgb {
    std::uint32_t light;
    std::uint32_t dark;
    constexpr std::uint32_t in(bool darkTheme) const { return darkTheme ? dark : light; }
    // The value of the theme applied now: read where it is drawn, it follows a theme switch.
    operator std::uint32_t() const;
};

} // namespace his::theme
