/*
 * Reads the brand colour's text from the environment and turns such text into a 32-bit number,
 * answering nothing instead of failing.
 */
#include "core/app/brand_colors.h"

#include <cctype>
#include <charconv>
#include <limits>

#include "core/store/env.h"

namespace his {

std::optional<std::uint32_t> parseBrandColor(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    int base = 10;
    // A bare "0x" is too short for this branch; read as decimal it stops at the x and is refused
    // below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Parsing into 64 bits lets 4294967296 be read whole and then refused, not cut to 0.
    if (error != std::errc() || end != text.data() + text.size() || value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<std::string> envBrandColorText() {
    try {
        return Env::get("BRAND_COLOR");
    } catch (const EnvNotInitializedError&) {
        return std::nullopt;
    }
}

} // namespace his
