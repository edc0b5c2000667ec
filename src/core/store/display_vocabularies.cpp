/*
 * Supplies the rich-text styles, the named colours and the button shadows as constant tables. Each
 * is built in a function-local static at its first use and returned by reference, so callers share
 * one copy. The style sheet is generated from the rows of quillStyles(), which keeps the two in
 * step. The colour table is unpacked from compact text and reaches the class parser through the
 * lookup that installTailwindColors() registers.
 */
#include "core/store/display_vocabularies.h"

#include <cstdio>
#include <sstream>
#include <string_view>
#include <utility>

#include "core/base/style_extensions.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// "#RRGGBB" of an opaque colour.
std::string css(Argb color) {
    // Room for "#", six digits and the closing zero. The mask drops the alpha byte, which would
    // otherwise make eight digits: 0xFFE60000 gives "#E60000".
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", unsigned(color & 0xFFFFFFu));
    return text;
}

// A stream prints 28 as "28px" and 11.375 as "11.375px"; std::to_string would pad both to six
// decimals.
std::string px(double value) {
    std::ostringstream out;
    out << value << "px";
    return out.str();
}

// Row order matters: it becomes the rule order of the style sheet, where the later of two equally
// specific rules wins.
std::vector<std::pair<std::string, std::string>> quillRows() {
    std::vector<std::pair<std::string, std::string>> rows;
    rows.emplace_back(".ql-align-right", "text-align: right;");
    rows.emplace_back(".ql-align-center", "text-align: center; margin-left: auto; margin-right: auto;");
    // Each level adds 4 pixels to a base of 8, so level 1 is padded by 12px and level 8 by 40px.
    for (int level = 1; level <= 8; ++level)
        rows.emplace_back(".ql-indent-" + std::to_string(level), "padding-left: " + px(8 + 4 * level) + ";");
    rows.emplace_back(".ql-align-justify", "text-align: justify;");
    rows.emplace_back(".ql-align-left", "text-align: left;");
    // Shared by the background and text loops below, so a colour added here yields a row in both.
    static const std::pair<const char*, Argb> palette[] = {
        {"black", 0xFF000000u}, {"red", 0xFFE60000u},  {"orange", 0xFFFF9900u}, {"yellow", 0xFFFFFF00u},
        {"green", 0xFF008A00u}, {"blue", 0xFF0066CCu}, {"purple", 0xFF9933FFu}};
    for (const auto& [name, color] : palette)
        rows.emplace_back(std::string(".ql-bg-") + name, "background-color: " + css(color) + ";");
    for (const auto& [name, color] : palette) {
        // Text rows replace black with white: the first entry becomes ".ql-color-white" with
        // #FFFFFF, and no ".ql-color-black" row exists. The other six keep their name and colour,
        // as in ".ql-color-red" with #E60000. Background rows keep black.
        const bool black = std::string_view(name) == "black";
        rows.emplace_back(std::string(".ql-color-") + (black ? "white" : name),
                          "color: " + css(black ? 0xFFFFFFFFu : color) + ";");
    }
    rows.emplace_back(".ql-font-serif", "font-family: Georgia, Times New Roman, serif;");
    rows.emplace_back(".ql-font-monospace", "font-family: Monaco, Courier New, monospace;");
    // The three named sizes equal heading sizes below: small is h5, large is h3 and huge is h1.
    rows.emplace_back(".ql-size-small", "font-size: " + px(11.375) + ";");
    rows.emplace_back(".ql-size-large", "font-size: " + px(15.75) + ";");
    rows.emplace_back(".ql-size-huge", "font-size: " + px(28) + ";");
    rows.emplace_back(".ql-direction-rtl", "direction: rtl;");
    // Indexed by heading level minus one, so h1 takes 28 and h6 takes 8.75; the array must keep
    // six entries for the loop.
    const double headings[] = {28, 21, 15.75, 14, 11.375, 8.75};
    for (int h = 1; h <= 6; ++h)
        rows.emplace_back(".ql-editor h" + std::to_string(h), "font-size: " + px(headings[h - 1]) + ";");
    rows.emplace_back(".ql-editor blockquote",
                      "border-left: 4px solid " + css(0xFFCCCCCCu) +
                          "; box-sizing: border-box; padding-left: 16px; margin-top: 5px; margin-bottom: 5px;");
    rows.emplace_back(".ql-editor code", "background-color: " + css(0xFFF0F0F0u) +
                                             "; font-size: 12px; padding: 2px 4px;");
    rows.emplace_back(".ql-editor .ql-code-block-container",
                      "background-color: " + css(0xFF23241Fu) + "; color: " + css(0xFFF8F8F2u) +
                          "; padding: 5px 10px; margin-top: 5px; margin-bottom: 5px; font-family: monospace;");
    rows.emplace_back(".ql-editor a", "text-decoration: underline; color: " + css(0xFF0066CCu) + ";");
    rows.emplace_back(".ql-editor img", "width: auto;");
    rows.emplace_back(".ql-editor table", "border: 1px solid " + css(0xFF000000u) + ";");
    rows.emplace_back(".ql-editor td", "border: 1px solid " + css(0xFF000000u) + "; padding: 2px 5px;");
    return rows;
}

// Each family's shades as "shade RRGGBB" pairs.
constexpr std::pair<const char*, const char*> kTailwindFamilies[] = {
    {"slate", "50 F8FAFC 100 F1F5F9 200 E2E8F0 300 CBD5E1 400 94A3B8 500 64748B 600 475569 700 334155 800 1E293B 900 0F172A 950 020617"},
    {"gray", "50 F9FAFB 100 F3F4F6 200 E5E7EB 300 D1D5DB 400 9CA3AF 500 6B7280 600 4B5563 700 374151 800 1F2937 900 111827 950 030712"},
    {"zinc", "50 FAFAFA 100 F4F4F5 200 E4E4E7 300 D4D4D8 400 A1A1AA 500 71717A 600 52525B 700 3F3F46 800 27272A 900 18181B 950 09090B"},
    {"neutral", "50 FAFAFA 100 F5F5F5 200 E5E5E5 300 D4D4D4 400 A3A3A3 500 737373 600 525252 700 404040 800 262626 900 171717 950 0A0A0A"},
    {"stone", "50 FAF9F9 100 F5F4F4 200 E6E4E0 300 D6D3D1 400 A8A29E 500 787B6C 600 57534E 700 44403C 800 292924 900 1C1917 950 0C0A09"},
    {"red", "50 FEF2F2 100 FEE2E2 200 FECAEC 300 FCA5A5 400 F87171 500 EF4444 600 DC2626 700 B91C1C 800 991B1B 900 7F1D1D 950 450A0A"},
    {"orange", "50 FFF7ED 100 FEF3C7 200 FED7AA 300 FEBF96 400 FB8C00 500 F59E0B 600 EB8600 700 C05621 800 9C4221 900 7B341E 950 431407"},
    {"amber", "50 FFFBEB 100 FEF3C7 200 FDE68A 300 FCD34D 400 FB9234 500 F59E0B 600 D97706 700 B45309 800 923210 900 78350F 950 451A03"},
    {"yellow", "50 FEFCF5 100 FEF9C3 200 FEF08A 300 FDE047 400 FACC15 500 EAB308 600 CA8A04 700 A16207 800 854D0E 900 71400E"},
    {"lime", "50 F7FCE6 100 ECD48B 200 B2D687 300 75BB2D 400 3F9142 500 318733 600 659D32 700 4D7C0F 800 3F6212 900 36491D 950 1A2E05"},
    {"green", "50 F0FDF4 100 D1FAE5 200 A7F3D0 300 6EE7B7 400 34D399 500 10B981 600 059669 700 047857 800 065F46 900 14532D 950 052E15"},
    {"emerald", "50 ECFDF5 100 D1FAE5 200 A7F3D0 300 6EE7B7 400 34D399 500 16A34A 600 15803D 700 166534 800 14532D 900 0D3A20 950 051D0B"},
    {"teal", "50 F0FDFA 100 CCFBF1 200 99F6E4 300 5EEAD4 400 2DD4BF 500 14B8A6 600 0D9488 700 0F766E 800 115E59 900 134E4A 950 082D2C"},
    {"cyan", "50 ECFEFF 100 CFFAFE 200 A5F3FC 300 67E8F9 400 22D3EE 500 06B6D4 600 0891B2 700 0E7490 800 155E75 900 164E63 950 08363A"},
    {"sky", "50 F0F9FF 100 E0F2FE 200 BBE7FD 300 86D3F1 400 5FA8D3 500 2B6CB0 600 2C5282 700 2A4365 800 1E365D 900 152E4D 950 082032"},
    {"blue", "50 EFF6FF 100 DBEAFE 200 B7D4F8 300 93C5FD 400 60A5FA 500 3B82F6 600 2563EB 700 1D4ED8 800 1E40AF 900 1E3A8A 950 172554"},
    {"indigo", "50 EEF2FF 100 E0E7FF 200 C7D2FE 300 A5B4FC 400 818CF8 500 6366F1 600 4F46E5 700 4338CA 800 372F8E 900 312E81 950 1E1B4D"},
    {"violet", "50 F5F5FF 100 EDEBFE 200 DDDBFE 300 C7C3FD 400 A29BFE 500 8B5CF6 600 7C3AED 700 6D28D9 800 5B21B6 900 4C1D95 950 2E104E"},
    {"purple", "50 FAF5FF 100 F7E9FF 200 EECAFF 300 DAB6FF 400 C084FC 500 A855F7 600 9333EA 700 7E22CE 800 6B21A8 900 581C87 950 3B0764"},
    {"fuchsia", "50 FDF4FF 100 FCE8FF 200 FAB1FF 300 F0ABFC 400 E879F9 500 D946EF 600 C026D3 700 A21CAF 800 86198F 900 701A75 950 4A044E"},
    {"pink", "50 FDF2F8 100 FCE7F3 200 FCD6F0 300 F9A8D4 400 F472B6 500 EC4899 600 DB2777 700 BE185D 800 9D174D 900 831843 950 500724"},
    {"rose", "50 FFF1F2 100 FFE4E6 200 FFCCD8 300 FFA3B9 400 FF718B 500 F94158 600 E11D48 700 BE123C 800 9F1239 900 87123D 950 4C0519"},
};

// Flattens the families into "family-shade" keys. Three plain names, 21 families of eleven shades
// and yellow with ten give 3 + 231 + 10 = 244 rows.
ColorTable tailwindBuild() {
    // "transparent" is the one row with a zero alpha; the family shades are all made opaque below.
    std::vector<ColorTable::Row> rows = {
        {"transparent", 0x00000000u}, {"black", 0xFF000000u}, {"white", 0xFFFFFFFFu}};
    for (const auto& [family, shades] : kTailwindFamilies) {
        std::istringstream in(shades);
        std::string shade;
        std::string hex;
        // Takes two words per turn, so "50 F8FAFC" under "slate" becomes "slate-50" with
        // 0xFFF8FAFC. A shade left without its hex ends the loop and adds no row, and text that
        // does not start as a hex number makes std::stoul throw out of the first tailwindColors()
        // call.
        while (in >> shade >> hex)
            rows.emplace_back(std::string(family) + "-" + shade,
                              0xFF000000u | static_cast<Argb>(std::stoul(hex, nullptr, 16)));
    }
    return ColorTable(std::move(rows));
}

} // namespace HIS_LOCAL
} // namespace

const LookupTable<std::string, std::string>& quillStyles() {
    static const LookupTable<std::string, std::string> table(HIS_LOCAL::quillRows());
    return table;
}

const std::string& quillStyleSheet() {
    static const std::string sheet = [] {
        std::string out;
        // The declarations already end in a semicolon, so a row becomes ".ql-align-right {
        // text-align: right; }" and needs no further punctuation.
        for (const auto& [selector, style] : quillStyles().rows()) out += selector + " { " + style + " }\n";
        return out;
    }();
    return sheet;
}

const ColorTable& tailwindColors() {
    static const ColorTable table = HIS_LOCAL::tailwindBuild();
    return table;
}

void installTailwindColors() {
    // The lambda captures nothing and reaches the table through tailwindColors(), so it stays
    // valid however long the parser keeps it. The name is copied because the table's keys are
    // std::string.
    TailwindParser::setColorLookup([](std::string_view name) { return tailwindColors().find(std::string(name)); });
}

// Three layers of one blue that differ in alpha: 0x0A, 0x0F and 0x14 of 255 are about 4, 6 and 8
// percent. Each blur is twice its vertical offset, and the later layers reach further and are
// stronger.
const std::vector<BoxShadow>& CustomBoxShadows::elevatedButtonShadows() {
    static const std::vector<BoxShadow> shadows = {
        {0x0A0C33C0u, 0, 4, 8}, {0x0F0C33C0u, 0, 8, 16}, {0x140C33C0u, 0, 10, 20}};
    return shadows;
}

// Starts with the second and third layers of the elevated set and adds a wider one at alpha 0x19,
// about 10 percent, so a floating button seems to stand higher.
const std::vector<BoxShadow>& CustomBoxShadows::floatingButtonShadows() {
    static const std::vector<BoxShadow> shadows = {
        {0x0F0C33C0u, 0, 8, 16}, {0x140C33C0u, 0, 10, 20}, {0x190C33C0u, 0, 12, 24}};
    return shadows;
}

} // namespace his
