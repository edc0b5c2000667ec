#pragma once

// Lenient value readers shared by the people and place records.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/json.h"
#include "core/base/date_time.h"

namespace his::field_readers {

// ISO-8601 text keeping the zone it states; anything else (or unparsable text) gives nothing.
std::optional<DateTime> lenientZonedDate(const Json& value);
// The value's text form read as a whole number ("30" and 30 alike); nothing otherwise.
std::optional<std::int64_t> wholeNumber(const Json& value);
// The value's text form: a number becomes its decimal digits.
std::string textOf(const Json& value);

// Length in characters (code points) of UTF-8 text.
std::size_t charCount(const std::string& text);
// The first n characters of UTF-8 text.
std::string firstChars(const std::string& text, std::size_t n);

} // namespace his::field_readers
