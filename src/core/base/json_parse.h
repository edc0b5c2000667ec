#pragma once

// The one parse of JSON text that comes from outside: server replies, stored records and
// preferences, token claims, translation tables.

#include <string>
#include <string_view>

#include "core/base/json.h"

namespace his {

// Lists and maps nested deeper than this are refused: every reader, copy and writer of a value
// walks it recursively, and no real reply comes near it.
inline constexpr int kJsonNestingLimit = 256;

enum class JsonParseFailure { none, malformed, tooDeep };

struct JsonParsed {
    Json value;  // discarded when the text was refused
    JsonParseFailure failure = JsonParseFailure::none;
    std::string error;  // why it was refused
    bool ok() const { return failure == JsonParseFailure::none; }
};

// Parses the text; text that is not JSON or that nests deeper than kJsonNestingLimit gives a
// discarded value and says why. `keep`, when given, filters as nlohmann's parser callback does.
JsonParsed parseJsonLimited(std::string_view text, const Json::parser_callback_t& keep = nullptr);

// The value alone: discarded on any failure.
Json parseJsonOrDiscarded(std::string_view text);
// The value; throws std::runtime_error with the reason on any failure.
Json parseJsonOrThrow(std::string_view text);

} // namespace his
