/*
 * Reads loosely typed JSON values as dates, whole numbers and text, and counts or cuts UTF-8 text
 * by code points. A value that does not fit gives nothing instead of an error.
 */
#include "core/base/field_readers.h"

#include <charconv>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "core/base/json_text.h"

namespace his::field_readers {

std::optional<DateTime> lenientZonedDate(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return DateTime::parseIso(value.get_ref<const std::string&>());
}

std::optional<std::int64_t> wholeNumber(const Json& value) {
    // Comes first because is_number_integer is also true for unsigned values, and reading one
    // above INT64_MAX as int64 would wrap to a negative number.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) return std::nullopt;
    if (value.is_number_integer()) return value.get<std::int64_t>();
    const std::string text = textForm(value);
    std::int64_t out = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes a minus sign but no plus, so "+30" is read from the 3. The whole text must
    // be used up: "30.0" stops at the point and gives nothing.
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return out;
}

std::string textOf(const Json& value) { return textForm(value); }

namespace {
bool fieldReadersIsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
} // namespace

std::size_t charCount(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if (!fieldReadersIsContinuation(c)) ++n;
    return n;
}

std::string firstChars(const std::string& text, std::size_t n) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (fieldReadersIsContinuation(static_cast<unsigned char>(text[i]))) continue;
        // Cuts only where a character starts, so none is split.
        if (seen == n) return text.substr(0, i);
        ++seen;
    }
    return text;
}

} // namespace his::field_readers
