/*
 * Parses JSON text under a nesting limit and reports a refusal as a discarded value with its
 * reason. Without a filter, a SAX handler builds the tree and stops at the container that is too
 * deep; with one, nlohmann's callback parse runs and the limit is kept by throwing out of the
 * callback. The two shorthand functions go through the same parse and differ in how they show a
 * failure.
 */
#include "core/base/json_parse.h"

#include <stdexcept>

namespace his {
namespace {

// The library's own tree builder, stopped at the first container that is too deep. The parser
// is iterative, so the depth costs nothing until the value is walked.
class JsonLimitedBuilder {
public:
    // The tree grows directly in root, which must outlive the builder. The false turns exceptions
    // off in the library's builder, so a syntax error ends the parse with a false result and its
    // text is kept in error_.
    explicit JsonLimitedBuilder(Json& root) : dom_(root, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool key(Json::string_t& v) { return dom_.key(v); }
    // enter() runs first, so a refused container is never added to the tree.
    bool start_object(std::size_t n) { return enter() && dom_.start_object(n); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return enter() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    template <class E> bool parse_error(std::size_t at, const std::string& token, const E& ex) {
        error_ = ex.what();
        return dom_.parse_error(at, token, ex);
    }
    bool tooDeep() const { return tooDeep_; }
    const std::string& error() const { return error_; }

private:
    bool enter() {
        // 256 open containers pass and the 257th is refused; the false stops the parser there.
        if (++depth_ > kJsonNestingLimit) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    int depth_ = 0;
    bool tooDeep_ = false;
    std::string error_;
};

const char* const kJsonTooDeepText = "the JSON text nests lists and maps deeper than 256 levels";
static_assert(kJsonNestingLimit == 256, "the text above names the limit");

// Thrown out of a parser callback at a container that is too deep.
struct JsonTooDeep {};

} // namespace

JsonParsed parseJsonLimited(std::string_view text, const Json::parser_callback_t& keep) {
    JsonParsed out;
    if (!keep) {
        JsonLimitedBuilder builder(out.value);
        if (!Json::sax_parse(text, &builder)) {
            // A stopped parse can leave half a tree in out.value, so it is replaced before anyone
            // sees it.
            out.value = Json(Json::value_t::discarded);
            out.failure = builder.tooDeep() ? JsonParseFailure::tooDeep : JsonParseFailure::malformed;
            out.error = builder.tooDeep() ? std::string(kJsonTooDeepText) : builder.error();
        }
        return out;
    }
    // Keeps the same bound as the builder: the 257th nested container has 256 around it, and 256
    // >= 256 throws.
    const Json::parser_callback_t limited = [&keep](int depth, Json::parse_event_t event, Json& parsed) {
        // A container's start is told with the number of containers around it.
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= kJsonNestingLimit)
            throw JsonTooDeep{};
        return keep(depth, event, parsed);
    };
    try {
        // The false makes bad syntax come back as a discarded value for the check below;
        // JsonTooDeep still passes through the parser to the catch.
        out.value = Json::parse(text, limited, false);
    } catch (const JsonTooDeep&) {
        out.value = Json(Json::value_t::discarded);
        out.failure = JsonParseFailure::tooDeep;
        out.error = kJsonTooDeepText;
        return out;
    }
    if (out.value.is_discarded()) {
        out.failure = JsonParseFailure::malformed;
        out.error = "the text is not JSON";
    }
    return out;
}

Json parseJsonOrDiscarded(std::string_view text) { return parseJsonLimited(text).value; }

Json parseJsonOrThrow(std::string_view text) {
    JsonParsed parsed = parseJsonLimited(text);
    if (!parsed.ok()) throw std::runtime_error(parsed.error);
    // A member of a local is not moved on return by itself; without the move the whole tree would
    // be copied.
    return std::move(parsed.value);
}

} // namespace his
