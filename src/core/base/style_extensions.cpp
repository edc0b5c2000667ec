/*
 * Turns style class names into a text colour and a font size, and adjusts a text style by
 * configured values. Colour names go through one process-wide lookup that setColorLookup replaces,
 * so a change affects later getColor calls. dynamicStyle does not use that lookup.
 */
#include "core/base/style_extensions.h"

#include <nlohmann/json.hpp>

#include "core/base/workstation_keys.h"

namespace his {
namespace {

TailwindParser::ColorLookup& styleColorLookup() {
    static TailwindParser::ColorLookup lookup;
    return lookup;
}

std::optional<Argb> styleFindColor(std::string_view name) {
    // An installed lookup takes over completely: the three built-in names serve only while none is
    // set.
    if (const auto& lookup = styleColorLookup()) return lookup(name);
    if (name == "transparent") return 0x00000000u;
    if (name == "black") return 0xFF000000u;
    if (name == "white") return 0xFFFFFFFFu;
    return std::nullopt;
}

bool styleIsTextClass(const std::string& c) { return c.rfind("text-", 0) == 0; }

} // namespace

namespace TailwindParser {

void setColorLookup(ColorLookup lookup) { styleColorLookup() = std::move(lookup); }

Argb getColor(const std::vector<std::string>& classes) {
    Argb color = 0xFF2B4399u;
    for (const auto& c : classes) {
        if (!styleIsTextClass(c)) continue;
        const std::string name = c.substr(c.rfind("text-") + 5);
        // A later text class overwrites an earlier one; the initial colour stays only when there
        // is none.
        color = styleFindColor(name).value_or(0xFF000000u);
    }
    return color;
}

double fontSize(const std::vector<std::string>& classes) {
    static constexpr std::pair<std::string_view, double> kSizes[] = {
        {"xs", 10}, {"sm", 12}, {"base", 14}, {"lg", 16}, {"xl", 20}, {"2xl", 24}, {"3xl", 28}};
    double size = 12;
    for (const auto& c : classes) {
        if (!styleIsTextClass(c)) continue;
        // "text-2xl" gives the suffix "2xl" and so 24; an unlisted suffix gives 14.
        const std::string_view suffix = std::string_view(c).substr(c.rfind('-') + 1);
        size = 14;
        for (const auto& [k, v] : kSizes)
            if (k == suffix) size = v;
    }
    return size;
}

} // namespace TailwindParser

namespace CustomTextStyle {

StyleAdjust dynamicStyle(double fontSize, std::optional<Argb> color, const Json& localConfig) {
    const int offset = workstation::valueOf(localConfig, workstation::fontSize);
    StyleAdjust out{fontSize + offset, color};
    // Only these two colours are swapped for the configured one; another colour, or none, passes
    // through.
    if (color && (*color == 0xFF0A2999u || *color == 0xFF163194u))
        out.color = workstation::valueOf(localConfig, workstation::primaryTextColor);
    return out;
}

} // namespace CustomTextStyle

} // namespace his
