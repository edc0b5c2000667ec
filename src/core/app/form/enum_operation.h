#pragma once

// The comparison names of filters and of the form's visibility conditions, in their order.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace his {

enum class EnumOperation { eq, li, date, neq, gr, egr, le, ele, nli, IN, inn, bet, day, month, year };

// The name as written ("eq", "IN", ...).
std::string_view enumOperationName(EnumOperation operation);
// The operation of a name, exactly as written; nothing for any other text.
std::optional<EnumOperation> enumOperationFromName(std::string_view name);

// The operation of a name in any case ("IN", "in" and "In" alike); `egr` for any other text.
inline EnumOperation enumOperationFromString(std::string_view name) {
    constexpr std::array<std::string_view, 15> kNames{"eq",  "li", "date", "neq", "gr",  "egr",   "le",  "ele",
                                                      "nli", "in", "inn",  "bet", "day", "month", "year"};
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        const std::string_view known = kNames[i];
        if (known.size() != name.size()) continue;
        bool same = true;
        for (std::size_t c = 0; same && c < known.size(); ++c) same = lower(name[c]) == known[c];
        if (same) return static_cast<EnumOperation>(i);
    }
    return EnumOperation::egr;
}

} // namespace his
