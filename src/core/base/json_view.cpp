#include "core/base/json_view.h"

#include <bit>
#include <cstring>

#include <simdjson.h>

#include "core/base/json_parse.h"
#include "core/base/schema.h"

namespace his {

namespace dom = simdjson::dom;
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
        for (const dom::key_value_pair kv : dom::object(e)) out[std::string(kv.key)] = treeOf(kv.value);
        return out;
    }
    case dom::element_type::INT64: {
        const std::int64_t i = std::int64_t(e);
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

} // namespace HIS_LOCAL
} // namespace

bool JsonView::isNull() const { return HIS_LOCAL::elementOf(*this).is_null(); }
bool JsonView::isObject() const { return HIS_LOCAL::elementOf(*this).is_object(); }
bool JsonView::isArray() const { return HIS_LOCAL::elementOf(*this).is_array(); }

std::optional<JsonView> JsonView::find(std::string_view key) const {
    const dom::element e = HIS_LOCAL::elementOf(*this);
    if (!e.is_object()) return std::nullopt;
    std::optional<JsonView> found;
    for (const dom::key_value_pair kv : dom::object(e))
        if (kv.key == key) found = HIS_LOCAL::viewOf(kv.value);  // the last one, as the tree keeps
    return found;
}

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
    out.reserve(list.size());
    for (const dom::element item : list) out.push_back(HIS_LOCAL::viewOf(item));
    return out;
}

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
    if (HIS_LOCAL::elementOf(*this).get(out) != simdjson::SUCCESS) throw JsonTypeMismatch{"number"};
    return out;
}

std::int64_t JsonView::integer() const {
    const dom::element e = HIS_LOCAL::elementOf(*this);
    if (!e.is_int64()) throw JsonTypeMismatch{"integer"};  // decimals and the unsigned beyond int64
    return std::int64_t(e);
}

struct ParsedReply::Parser {
    dom::parser parser;
};

namespace {
namespace HIS_LOCAL {
// Parsers no reply holds, kept per thread so their buffers are reused; one that grew for a very
// large reply is let go.
constexpr std::size_t kKeptParserCapacity = std::size_t(32) << 20;
std::vector<std::unique_ptr<ParsedReply::Parser>>& idleParsers() {
    thread_local std::vector<std::unique_ptr<ParsedReply::Parser>> idle;
    return idle;
}
} // namespace HIS_LOCAL
} // namespace

ParsedReply::ParsedReply(std::string_view text) {
    auto& idle = HIS_LOCAL::idleParsers();
    if (idle.empty()) {
        parser_ = std::make_unique<Parser>();
    } else {
        parser_ = std::move(idle.back());
        idle.pop_back();
    }
    // No deeper than the tree parser takes: what it refuses, this refuses too.
    auto& parser = parser_->parser;
    if ((parser.capacity() < text.size() || parser.max_depth() != kJsonNestingLimit) &&
        parser.allocate(text.size(), kJsonNestingLimit) != simdjson::SUCCESS)
        return;
    dom::element root;
    if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS) return;
    root_ = HIS_LOCAL::viewOf(root);
    ok_ = true;
}

ParsedReply::~ParsedReply() {
    if (parser_ && parser_->parser.capacity() <= HIS_LOCAL::kKeptParserCapacity)
        HIS_LOCAL::idleParsers().push_back(std::move(parser_));
}

namespace schema_detail {

template <class M> void readViewMember(void* member, const JsonView& v) {
    using T = typename std::conditional_t<requires { typename M::value_type; } && !std::is_same_v<M, std::string>,
                                          M, std::optional<M>>::value_type;
    auto& out = *static_cast<M*>(member);
    if constexpr (std::is_same_v<T, std::string>) {
        out = std::string(v.text());
    } else if constexpr (std::is_same_v<T, bool>) {
        out = v.boolean();
    } else if constexpr (std::is_same_v<T, double>) {
        out = v.number();
    } else {
        const std::int64_t i = v.integer();
        if (!std::in_range<T>(i)) throw JsonTypeMismatch{"integer in range"};
        out = static_cast<T>(i);
    }
}

template void readViewMember<std::string>(void*, const JsonView&);
template void readViewMember<std::optional<std::string>>(void*, const JsonView&);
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
