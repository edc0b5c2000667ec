/*
 * Reads JSON through a simdjson document and builds a tree only when asked. A ParsedReply takes a
 * parser from its thread's idle list, parses into that parser's document and keeps the root; each
 * view made here is the bytes of an element that points into the document, so views and their
 * texts hold only while the reply keeps its parser. A destroyed reply puts its parser back for the
 * next one unless it grew too large.
 */
#include "core/base/json_view.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <simdjson.h>

#include "core/base/json_parse.h"
#include "core/base/optional_text.h"
#include "core/base/schema.h"

namespace his {

namespace dom = simdjson::dom;
// JsonView::element is raw storage that elementOf and viewOf fill and read with memcpy, which
// needs equal sizes and a trivially copyable type.
static_assert(sizeof(dom::element) == sizeof(JsonView::element) && std::is_trivially_copyable_v<dom::element>);

namespace {
namespace HIS_LOCAL {

dom::element elementOf(const JsonView& v) {
    dom::element e;
    std::memcpy(static_cast<void*>(&e), v.element.data(), sizeof e);
    return e;
}

JsonView viewOf(const dom::element& e) {
    JsonView v;
    std::memcpy(v.element.data(), static_cast<const void*>(&e), sizeof e);
    return v;
}

// As the tree parser builds it: non-negative integers unsigned, a repeated key's last value in
// the first one's place.
Json treeOf(const dom::element& e) {
    switch (e.type()) {
    case dom::element_type::ARRAY: {
        Json out = Json::array();
        for (const dom::element item : dom::array(e)) out.push_back(treeOf(item));
        return out;
    }
    case dom::element_type::OBJECT: {
        Json out = Json::object();
        // Assigning by key overwrites in place: {"a":1,"b":2,"a":3} becomes {"a":3,"b":2}.
        for (const dom::key_value_pair kv : dom::object(e)) out[std::string(kv.key)] = treeOf(kv.value);
        return out;
    }
    case dom::element_type::INT64: {
        const std::int64_t i = std::int64_t(e);
        // simdjson reports an integer that fits int64 as INT64, so a plain 5 arrives here and must
        // be made unsigned to have the type the tree parser gives it.
        return i >= 0 ? Json(static_cast<std::uint64_t>(i)) : Json(i);
    }
    case dom::element_type::UINT64: return Json(std::uint64_t(e));
    case dom::element_type::DOUBLE: return Json(double(e));
    case dom::element_type::STRING: return Json(std::string(std::string_view(e)));
    case dom::element_type::BOOL: return Json(bool(e));
    case dom::element_type::NULL_VALUE: return Json();
    }
    return Json();
}

// Text as the tree's writer escapes it: quote, backslash and control characters; the rest as is.
void writeText(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    // Start of the run not yet copied. For ab"c the quote at 2 copies "ab" and moves this to 3;
    // the append after the loop adds "c".
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

// False when an object repeats a key: the tree keeps one of them, so the caller writes the tree.
// `keys` holds the keys of the objects being written, outermost first.
bool writeCompact(std::string& out, const dom::element& e, std::vector<std::string_view>& keys) {
    switch (e.type()) {
    case dom::element_type::ARRAY: {
        out += '[';
        bool first = true;
        for (const dom::element item : dom::array(e)) {
            if (!first) out += ',';
            first = false;
            if (!writeCompact(out, item, keys)) return false;
        }
        out += ']';
        return true;
    }
    case dom::element_type::OBJECT: {
        // Keys seen so far, by a cheap hash of their first bytes; a hit is checked in full.
        std::uint64_t seen[16] = {};
        // Entries before this index belong to enclosing objects, which may use the same names
        // without it being a repeat.
        const std::size_t from = keys.size();
        out += '{';
        bool first = true;
        for (const dom::key_value_pair kv : dom::object(e)) {
            std::uint64_t h = 1469598103934665603ull ^ kv.key.size();
            for (std::size_t i = 0; i < kv.key.size() && i < 12; ++i)
                h = (h ^ static_cast<unsigned char>(kv.key[i])) * 1099511628211ull;
            h ^= kv.key.empty() ? 0 : static_cast<unsigned char>(kv.key.back()) * 31ull;
            const std::size_t bit = (h ^ (h >> 29)) & 1023;
            if (seen[bit >> 6] & (std::uint64_t(1) << (bit & 63))) {
                // Nested objects have already cut their keys off again, so this range holds just
                // the earlier keys of this object.
                for (std::size_t k = from; k < keys.size(); ++k)
                    if (keys[k] == kv.key) return false;
            }
            seen[bit >> 6] |= std::uint64_t(1) << (bit & 63);
            keys.push_back(kv.key);
            if (!first) out += ',';
            first = false;
            writeText(out, kv.key);
            out += ':';
            // On false the text is left half written and the keys uncut; compactText throws both
            // away.
            if (!writeCompact(out, kv.value, keys)) return false;
        }
        keys.resize(from);
        out += '}';
        return true;
    }
    case dom::element_type::INT64: out += std::to_string(std::int64_t(e)); return true;
    case dom::element_type::UINT64: out += std::to_string(std::uint64_t(e)); return true;
    // Goes through the tree's own writer so that decimals get the same digits on both paths.
    case dom::element_type::DOUBLE: out += Json(double(e)).dump(); return true;
    case dom::element_type::STRING: writeText(out, std::string_view(e)); return true;
    case dom::element_type::BOOL: out += bool(e) ? "true" : "false"; return true;
    case dom::element_type::NULL_VALUE: out += "null"; return true;
    }
    return true;
}

} // namespace HIS_LOCAL
} // namespace

std::string JsonView::compactText() const {
    std::string out;
    std::vector<std::string_view> keys;
    if (HIS_LOCAL::writeCompact(out, HIS_LOCAL::elementOf(*this), keys)) return out;
    // Reached when an object repeats a key. The partial text is dropped and the tree settles it:
    // {"a":1,"a":2} gives {"a":2}.
    return toJson().dump();
}

Json JoinedObject::toJson() const {
    Json out = object.toJson();
    // A set key that the object already has is replaced in its place, a new one goes to the end,
    // and the last of several sets for one key wins.
    for (const auto& s : set) out[std::string(s.key)] = *s.value;
    return out;
}

// Hands out consecutive entries from the current block. When the block has too little left, its
// remainder is abandoned and a new one is made, larger than kBlock if the request is. Each block
// is its own allocation, so ranges given out earlier stay where they are when blocks_ grows.
JoinedObject::Sets JoinedSetStore::take(std::size_t room) {
    if (room == 0) return {};
    if (room > left_) {
        const std::size_t size = std::max(room, kBlock);
        blocks_.push_back(std::make_unique<JoinedObject::Set[]>(size));
        next_ = blocks_.back().get();
        left_ = size;
    }
    JoinedObject::Set* at = next_;
    next_ += room;
    left_ -= room;
    return {at, room};
}

bool JsonView::isNull() const { return HIS_LOCAL::elementOf(*this).is_null(); }
bool JsonView::isObject() const { return HIS_LOCAL::elementOf(*this).is_object(); }
bool JsonView::isArray() const { return HIS_LOCAL::elementOf(*this).is_array(); }
bool JsonView::isString() const { return HIS_LOCAL::elementOf(*this).is_string(); }
bool JsonView::isNumber() const { return HIS_LOCAL::elementOf(*this).is_number(); }

std::optional<JsonView> JsonView::find(std::string_view key) const {
    const dom::element e = HIS_LOCAL::elementOf(*this);
    if (!e.is_object()) return std::nullopt;
    std::optional<JsonView> found;
    for (const dom::key_value_pair kv : dom::object(e))
        if (kv.key == key) found = HIS_LOCAL::viewOf(kv.value);  // the last one, as the tree keeps
    return found;
}

// Returns how many members there are, not how many were written, so a result above capacity tells
// the caller that the rest were left out. Repeated keys are listed and counted one by one, unlike
// in find.
std::size_t JsonView::members(Member* out, std::size_t capacity) const {
    const dom::element e = HIS_LOCAL::elementOf(*this);
    if (!e.is_object()) return 0;
    std::size_t n = 0;
    for (const dom::key_value_pair kv : dom::object(e)) {
        if (n < capacity) out[n] = Member{kv.key, HIS_LOCAL::viewOf(kv.value)};
        ++n;
    }
    return n;
}

Json JsonView::toJson() const { return HIS_LOCAL::treeOf(HIS_LOCAL::elementOf(*this)); }

std::vector<JsonView> JsonView::items() const {
    std::vector<JsonView> out;
    const dom::element e = HIS_LOCAL::elementOf(*this);
    if (!e.is_array()) return out;
    const dom::array list(e);
    // simdjson caps the size it reports for very long arrays, so this is only a hint and the loop
    // decides the real length.
    out.reserve(list.size());
    for (const dom::element item : list) out.push_back(HIS_LOCAL::viewOf(item));
    return out;
}

// The returned text lies in the reply's document and is not a copy, so it must not be kept longer
// than the reply.
std::string_view JsonView::text() const {
    std::string_view out;
    if (HIS_LOCAL::elementOf(*this).get(out) != simdjson::SUCCESS) throw JsonTypeMismatch{"text"};
    return out;
}

bool JsonView::boolean() const {
    bool out = false;
    if (HIS_LOCAL::elementOf(*this).get(out) != simdjson::SUCCESS) throw JsonTypeMismatch{"boolean"};
    return out;
}

double JsonView::number() const {
    double out = 0;
    // simdjson converts integers here as well, so 3 reads as 3.0; integers beyond 2^53 may be
    // rounded.
    if (HIS_LOCAL::elementOf(*this).get(out) != simdjson::SUCCESS) throw JsonTypeMismatch{"number"};
    return out;
}

std::int64_t JsonView::integer() const {
    const dom::element e = HIS_LOCAL::elementOf(*this);
    if (!e.is_int64()) throw JsonTypeMismatch{"integer"};  // decimals and the unsigned beyond int64
    return std::int64_t(e);
}

// The parse's own buffers (the structural indexes, a copy of unpadded text) and the document the
// reply's values live in, apart: the first are needed only while parsing.
struct ParsedReply::Parser {
    dom::parser parser;
    dom::document doc;

    // The larger of the two, because after a large reply the parser is replaced by an empty one
    // and the document alone shows how much memory is held.
    std::size_t capacity() const { return std::max(parser.capacity(), doc.capacity()); }
};

namespace {
namespace HIS_LOCAL {
// Parsers no reply holds, kept per thread so their buffers are reused; one that grew for a very
// large reply is let go.
constexpr std::size_t kKeptParserCapacity = std::size_t(32) << 20;
// Past this size of reply the parse's own buffers go as soon as the reply is parsed, so that the
// records read from a large reply take their room rather than add to it.
constexpr std::size_t kKeptParseBuffers = std::size_t(1) << 20;
// Being per thread, the list needs no lock. A reply destroyed on another thread leaves its parser
// in that thread's list.
std::vector<std::unique_ptr<ParsedReply::Parser>>& idleParsers() {
    thread_local std::vector<std::unique_ptr<ParsedReply::Parser>> idle;
    return idle;
}
} // namespace HIS_LOCAL
} // namespace

static_assert(ParsedReply::kPadding >= simdjson::SIMDJSON_PADDING);

void ParsedReply::pad(std::string& text) {
    const std::size_t size = text.size();
    text.append(kPadding, '\0');
    // Shrinking the size leaves the capacity alone, so the zeros stay just behind the text. A copy
    // of the string may lose that room, and the reply then parses from a padded copy.
    text.resize(size);
}

// A view cannot tell what lies behind its end, so its text counts as unpadded.
ParsedReply::ParsedReply(std::string_view text) { parse(text, false); }

ParsedReply::ParsedReply(const std::string& text) { parse(text, text.capacity() >= text.size() + kPadding); }

void ParsedReply::parse(std::string_view text, bool padded) {
    auto& idle = HIS_LOCAL::idleParsers();
    if (idle.empty()) {
        parser_ = std::make_unique<Parser>();
    } else {
        parser_ = std::move(idle.back());
        idle.pop_back();
    }
    // No deeper than the tree parser takes: what it refuses, this refuses too.
    auto& parser = parser_->parser;
    // Buffers are made anew only when too small for this text or set to another depth. If that
    // fails, the return leaves ok_ and root_ as they were.
    if ((parser.capacity() < text.size() || parser.max_depth() != kJsonNestingLimit) &&
        parser.allocate(text.size(), kJsonNestingLimit) != simdjson::SUCCESS)
        return;
    dom::element root;
    // Padded text is read in place: no copy of the reply beside it.
    const auto parsed = parser.parse_into_document(parser_->doc, text.data(), text.size(), !padded).get(root);
    // Dropping the parser leaves root valid, since its values live in doc. It comes before the
    // error check so that a large text that fails to parse gives its buffers back too.
    if (text.size() > HIS_LOCAL::kKeptParseBuffers) parser = dom::parser();
    if (parsed != simdjson::SUCCESS) return;
    root_ = HIS_LOCAL::viewOf(root);
    ok_ = true;
}

// Clears the calling thread's list only; parsers held by live replies are not touched.
void ParsedReply::releaseIdleParsers() { HIS_LOCAL::idleParsers().clear(); }

ParsedReply::~ParsedReply() {
    // A parser above 32 MiB of capacity is not put back and is freed with parser_.
    if (parser_ && parser_->capacity() <= HIS_LOCAL::kKeptParserCapacity)
        HIS_LOCAL::idleParsers().push_back(std::move(parser_));
}

namespace schema_detail {

// The member's type is erased, so M must be exactly the type stored at that address. T is the type
// inside an optional, or M itself: int is wrapped as std::optional<int> to reach the same
// value_type. std::string is singled out because its own value_type is char.
template <class M> void readViewMember(void* member, const JsonView& v) {
    using T = typename std::conditional_t<requires { typename M::value_type; } && !std::is_same_v<M, std::string>,
                                          M, std::optional<M>>::value_type;
    auto& out = *static_cast<M*>(member);
    if constexpr (std::is_same_v<M, OptionalText>) {
        out.emplace(v.text());
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = std::string(v.text());
    } else if constexpr (std::is_same_v<T, bool>) {
        out = v.boolean();
    } else if constexpr (std::is_same_v<T, double>) {
        out = v.number();
    } else {
        const std::int64_t i = v.integer();
        // Without this check 3000000000 read into a 32-bit int would turn negative.
        if (!std::in_range<T>(i)) throw JsonTypeMismatch{"integer in range"};
        out = static_cast<T>(i);
    }
}

// The template body is visible only in this source file, so a member of a new type needs its own
// line here or callers elsewhere will not link.
template void readViewMember<std::string>(void*, const JsonView&);
template void readViewMember<std::optional<std::string>>(void*, const JsonView&);
template void readViewMember<OptionalText>(void*, const JsonView&);
template void readViewMember<bool>(void*, const JsonView&);
template void readViewMember<std::optional<bool>>(void*, const JsonView&);
template void readViewMember<double>(void*, const JsonView&);
template void readViewMember<std::optional<double>>(void*, const JsonView&);
template void readViewMember<int>(void*, const JsonView&);
template void readViewMember<std::optional<int>>(void*, const JsonView&);
template void readViewMember<std::int64_t>(void*, const JsonView&);
template void readViewMember<std::optional<std::int64_t>>(void*, const JsonView&);

} // namespace schema_detail

} // namespace his
