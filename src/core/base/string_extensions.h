#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/json.h"

namespace his {

// A colour as a 32-bit ARGB value, alpha in the top byte.
using Argb = std::uint32_t;

// The pieces of an openEHR duration ("P1Y2M3DT4H5M"): each present only when it is in the text.
struct OpenEhrDuration {
    std::optional<std::string> years, months, days, hours, minutes;
};

namespace StringExtensions {

// The text read as a decimal number (a fraction is allowed) truncated toward zero; 0 when it is
// not a number.
std::int64_t toInt(std::string_view text);

// The text read as a finite decimal number (surrounding blanks and a leading "+" allowed);
// nothing when it is not one.
std::optional<double> toDecimal(std::string_view text);

// The runs of characters other than ":" and every ":" followed by its digits, in order.
std::vector<std::string> splitOpenEhrKeyByNumber(std::string_view key);

// "#RRGGBB", "RRGGBB" (opaque), "AARRGGBB" or "#AARRGGBB"; nothing for text that is not hexadecimal.
std::optional<Argb> hexToColor(std::string_view text);

// A civil register number (two Cyrillic letters, then digits) as digits only: each letter is
// replaced by its two-digit position in the alphabet. A text whose first two characters are not
// such letters is returned unchanged.
std::string nationalityIdToNumber(std::string_view text);

// The first run of digits as an integer; nothing without a digit (or when it does not fit).
std::optional<std::int64_t> extractFirstInt(std::string_view text);

// Exactly eight digits.
bool isValidMobile(std::string_view text);

OpenEhrDuration openEhrDurationToString(std::string_view text);

// The claims of an access token, decoded for display only: nothing here checks a signature, so
// the result must never decide access. On failure `claims` is untouched and `error` holds
// "invalid token", "invalid payload", "Illegal base64url string!\"" or the JSON reader's message.
bool parseJwt(std::string_view token, Json& claims, std::string* error = nullptr);

// "A_POSITIVE" → "A+" and so on; anything else (or nothing) gives "".
std::string bloodGroupConvert(const std::optional<std::string_view>& code);

} // namespace StringExtensions

// The two-digit position ("01".."35") of an upper-case letter of the Mongolian Cyrillic alphabet
// (UTF-8), or nothing.
std::optional<std::string_view> cyrillicToIndex(std::string_view letter);

} // namespace his
