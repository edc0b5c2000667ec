#pragma once

#include <string>
#include <vector>

#include "core/store/color_tables.h"

namespace his {

// Selector → CSS declarations (lengths in pixels), 45 rows: how rich text written by the
// rich-text editor is shown.
const LookupTable<std::string, std::string>& quillStyles();
// Every row of quillStyles as one style sheet ("selector { declarations }" per line).
const std::string& quillStyleSheet();

// Styling-class colour name ("slate-50", "white") → colour, 244 rows.
const ColorTable& tailwindColors();
// Puts tailwindColors behind the styling-class parser of the extensions.
void installTailwindColors();

// One shadow of a raised element (spread 0, normal blur).
struct BoxShadow {
    Argb color;
    double offsetX, offsetY, blurRadius;
    bool operator==(const BoxShadow&) const = default;
};

// The shadow sets of raised elements, each drawn in order.
struct CustomBoxShadows {
    static const std::vector<BoxShadow>& elevatedButtonShadows();
    static const std::vector<BoxShadow>& floatingButtonShadows();
};

} // namespace his
