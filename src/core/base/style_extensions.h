#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/string_extensions.h"

namespace his {

namespace TailwindParser {

// The colour behind a styling-class colour name ("slate-50"); nothing for an unknown name.
using ColorLookup = std::function<std::optional<Argb>(std::string_view name)>;
// Installs the colour table. Until one is installed only "transparent", "black" and "white" are
// known. An empty function restores that.
void setColorLookup(ColorLookup lookup);

// The last "text-" class decides: its colour name's entry, black when unknown; 0xFF2B4399 without one.
Argb getColor(const std::vector<std::string>& classes);
// The last "text-" class decides: xs 10, sm 12, base 14, lg 16, xl 20, 2xl 24, 3xl 28, else 14;
// 12 without one.
double fontSize(const std::vector<std::string>& classes);

} // namespace TailwindParser

namespace CustomTextStyle {

// What the local display settings make of a text style's size and colour: the size plus
// "FONT_SIZE", and the primary text colours replaced by "PRIMARY_TEXT_COLOR" (0xFF0A2999 when
// absent). `localConfig` is the stored settings map (or null).
struct StyleAdjust {
    double fontSize;
    std::optional<Argb> color;
};
StyleAdjust dynamicStyle(double fontSize, std::optional<Argb> color, const Json& localConfig);

} // namespace CustomTextStyle

} // namespace his
