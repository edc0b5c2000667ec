/*
 * Evaluates search conditions against JSON records and cuts the result into pages. A condition
 * becomes a path, the path yields pointers to the values inside a record, and these are compared
 * with the condition's value mostly as text, so numbers and their string forms meet. The body's
 * filter and the ERP domain are both turned into the same kind of term and go through the same
 * matching. Hits are pointers into the caller's records and stay valid only while those records
 * are neither changed nor destroyed; the rows of a page are copies.
 */
#include "demo_search.h"

#include <algorithm>
#include <sstream>

namespace his::demo {
namespace {

// Lower case of the Latin and Cyrillic letters (Mongolian included), other code points as they are.
char32_t lowerOf(char32_t c) {
    // The offsets follow the layout of the Unicode blocks: А to Я lie 0x20 below their small
    // letters, Ѐ to Џ 0x50 below, so Ё (0x0401) becomes ё (0x0451). Ө and Ү have their small
    // letter right after them.
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
    if (c == 0x04E8 || c == 0x04AE) return c + 1;
    return c;
}

void collect(const Json& at, const std::vector<std::string>& parts, std::size_t i, std::vector<const Json*>& out) {
    // An array with path still to go is spread without using up a part, so "details/id" reaches
    // the id of each entry. An array at the end of the path is handed out whole, which
    // matchesValue and sameValue rely on for list fields.
    if (at.is_array() && i < parts.size()) {
        for (const auto& item : at) collect(item, parts, i, out);
        return;
    }
    if (i == parts.size()) {
        out.push_back(&at);
        return;
    }
    // A scalar with path left to follow, or a missing key, adds nothing; an empty result therefore
    // means the path does not exist in the record.
    if (!at.is_object()) return;
    const auto it = at.find(parts[i]);
    if (it != at.end()) collect(*it, parts, i + 1, out);
}

std::string conditionPath(const Json& condition) {
    std::string key = textOf(condition.value("key", Json()));
    const Json obj = condition.value("obj", Json());
    // A null or empty "obj" leaves the key on the record itself, which is what termsOnRecord makes
    // use of. With "obj" the path holds a slash, so dots in the key are then not separators.
    if (obj.is_string() && !obj.get<std::string>().empty()) return obj.get<std::string>() + "/" + key;
    return key;
}

// Turns the three ways to give several values into one list: an array, a comma-separated string,
// or a single value. "3,5" becomes "3" and "5" as strings, which still match the numbers 3 and 5
// because sameValue compares text.
std::vector<Json> valuesOf(const Json& v) {
    if (v.is_array()) return std::vector<Json>(v.begin(), v.end());
    if (v.is_string() && v.get<std::string>().find(',') != std::string::npos) {
        std::vector<Json> out;
        for (const auto& part : split(v.get<std::string>(), ',')) out.emplace_back(part);
        return out;
    }
    return {v};
}

bool numberLike(const Json& v) { return v.is_number(); }

int compareValues(const Json& a, const Json& b) {
    if (numberLike(a) && numberLike(b)) {
        const double x = a.get<double>(), y = b.get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Unless both sides are numbers the order is that of the bytes, which suits ISO dates; the
    // strings "10" and "9" sort with "10" first. Null counts as "" and comes before other text.
    const std::string x = textOf(a), y = textOf(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool sameValue(const Json& field, const Json& value) {
    // A list field equals the value when one of its elements does.
    if (field.is_array()) {
        for (const auto& item : field)
            if (sameValue(item, value)) return true;
        return false;
    }
    // Booleans are compared without regard to case, so the text "True" equals true.
    if (field.is_boolean() || value.is_boolean()) return lowered(textOf(field)) == lowered(textOf(value));
    return textOf(field) == textOf(value);
}

// Tests one value found at the path, or nullptr when the record has none. The order of the first
// two checks matters: a missing field matches only an equality with null, while a field that
// exists passes any condition whose value is empty, so a blank search box does not narrow the
// list.
bool matchesValue(const Json* field, const std::string& op, const Json& value) {
    if (!field) return value.is_null() && (op == "eq" || op == "=");
    if (value.is_null() || (value.is_string() && value.get<std::string>().empty())) return true;
    if (op == "li" || op == "like" || op == "ilike") {
        std::string needle = lowered(textOf(value));
        // The wildcards are removed and the rest is searched as a plain substring, so "%bat%"
        // finds "Bataa" once both are in lower case.
        std::erase(needle, '%');
        if (field->is_array()) {
            // An ERP relation [id, name]: a person's name matches with its words in either order,
            // as the program writes names first name first in one language and last in the other.
            const std::vector<std::string> words = split(needle, ' ');
            for (const auto& item : *field) {
                const std::string text = lowered(textOf(item));
                if (std::all_of(words.begin(), words.end(), [&](const std::string& w) { return text.find(w) != std::string::npos; }))
                    return true;
            }
            return false;
        }
        return lowered(textOf(*field)).find(needle) != std::string::npos;
    }
    if (op == "in" || op == "inn") {
        // A list field (the ERP's relations) matches when one of its elements is among the values.
        for (const auto& v : valuesOf(value)) {
            if (sameValue(*field, v)) return true;
            if (field->is_array())
                for (const auto& element : *field)
                    if (sameValue(element, v)) return true;
        }
        return false;
    }
    // Ten characters are the date of an ISO timestamp, so "2024-05-01T08:30" matches the day
    // "2024-05-01".
    if (op == "date") return textOf(*field).substr(0, 10) == textOf(value).substr(0, 10);
    if (op == "bet") {
        // Bounds as a list, "a,b" or "a - b".
        std::vector<Json> bounds = valuesOf(value);
        if (value.is_string())
            if (const auto dash = value.get<std::string>().find(" - "); dash != std::string::npos)
                bounds = {Json(value.get<std::string>().substr(0, dash)), Json(value.get<std::string>().substr(dash + 3))};
        if (bounds.size() < 2) return true;
        const std::string text = textOf(*field);
        // Both bounds are cut to their day, and so is the field for the upper one, to take in the
        // whole last day: "2024-05-31 23:10" is within "2024-05-01 - 2024-05-31", although its
        // full text sorts after the bound.
        return text >= textOf(bounds[0]).substr(0, 10) && text.substr(0, 10) <= textOf(bounds[1]).substr(0, 10);
    }
    if (op == "gr" || op == ">") return compareValues(*field, value) > 0;
    if (op == "gre" || op == ">=") return compareValues(*field, value) >= 0;
    if (op == "le" || op == "<=") return compareValues(*field, value) <= 0;
    if (op == "ls" || op == "<") return compareValues(*field, value) < 0;
    if (value.is_array()) {
        for (const auto& v : value)
            if (sameValue(*field, v)) return true;
        return false;
    }
    return sameValue(*field, value);
}

// A condition on a field no record of the list has is one the sample data does not model: it
// is left out rather than emptying every list.
bool modelled(const Json& records, const Json& condition) {
    const std::string path = conditionPath(condition);
    for (const auto& record : records)
        if (fieldAt(record, path)) return true;
    return false;
}

std::vector<Json> groupsOf(const Json& filter) {
    std::vector<Json> groups;
    if (!filter.is_array()) return groups;
    // Groups are alternatives, so the nesting decides the meaning: [a, b] becomes two groups and
    // asks for a or b, while [[a, b]] is one group and asks for both.
    for (const auto& item : filter) {
        if (item.is_array()) groups.push_back(item);
        else if (item.is_object()) groups.push_back(Json::array({item}));
    }
    return groups;
}

} // namespace

// Decodes UTF-8 to code points, lowers them and encodes them again. "А" is D0 90: 0xD0 & 0x1F =
// 0x10, then (0x10 << 6) | 0x10 = 0x0410, which becomes 0x0430 and is written as D0 B0.
std::string lowered(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t len = b < 0xC0 ? 1 : (b >= 0xF0 ? 4 : (b >= 0xE0 ? 3 : 2));
        // A sequence cut short by the end of the text is taken as a single byte, which keeps the
        // inner loop from reading past the end.
        if (i + len > text.size()) len = 1;
        char32_t c = len == 1 ? b : (b & (0xFFu >> (len + 1)));
        for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += len;
        c = lowerOf(c);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string textOf(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    return v.dump();
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep))
        if (!part.empty()) out.push_back(part);
    return out;
}

std::vector<const Json*> valuesAt(const Json& record, const std::string& path) {
    std::vector<const Json*> out;
    // A slash anywhere in the path makes slashes the separator, and dots then belong to the key
    // names.
    collect(record, split(path, path.find('/') != std::string::npos ? '/' : '.'), 0, out);
    return out;
}

const Json* fieldAt(const Json& record, const std::string& path) {
    const auto all = valuesAt(record, path);
    return all.empty() ? nullptr : all.front();
}

std::string textAt(const Json& record, const std::string& path) {
    const Json* value = fieldAt(record, path);
    return value && !value->is_null() ? textOf(*value) : std::string();
}

bool matchesTerm(const Json& record, const Json& condition) {
    std::string op = lowered(textOf(condition.value("operation", Json("EQ"))));
    std::erase(op, '%');
    const Json value = condition.value("value", Json());
    const auto fields = valuesAt(record, conditionPath(condition));
    // "INN" true: the field holds a value; "IN" true: it holds none.
    if ((op == "in" || op == "inn") && value.is_boolean()) {
        bool present = false;
        for (const Json* field : fields)
            if (!field->is_null()) present = true;
        return (op == "inn" ? present : !present) == value.get<bool>();
    }
    // No value at the path may equal the given one, so a record without the field passes. The test
    // cannot go through the loop below, which is content with one matching value.
    if (op == "neq") {
        for (const Json* field : fields)
            if (sameValue(*field, value)) return false;
        return true;
    }
    if (fields.empty()) return matchesValue(nullptr, op, value);
    for (const Json* field : fields)
        if (matchesValue(field, op, value)) return true;
    return false;
}

std::vector<const Json*> matching(const Json& records, const Json& where, const Json& body) {
    std::vector<const Json*> hits;
    if (!records.is_array()) return hits;
    const std::vector<Json> groups = groupsOf(body.is_object() ? body.value("filter", Json()) : Json());
    for (const auto& record : records) {
        bool fixedHolds = true;
        // Terms of `where` are not put through modelled(): one on a field that no record has can
        // empty the list, unlike a term of the body's filter.
        if (where.is_array())
            for (const auto& term : where)
                if (!matchesTerm(record, term)) fixedHolds = false;
        if (!fixedHolds) continue;
        // Without groups a record passes on `where` alone. Within a group, terms that are no
        // objects or are not modelled are passed over, so a group of nothing else holds.
        bool any = groups.empty();
        for (const auto& group : groups) {
            bool all = true;
            for (const auto& term : group)
                if (term.is_object() && modelled(records, term) && !matchesTerm(record, term)) all = false;
            if (all) any = true;
        }
        if (any) hits.push_back(&record);
    }
    return hits;
}

Json termsOnRecord(Json body, const std::string& self) {
    if (!body.is_object() || !body.contains("filter") || !body["filter"].is_array()) return body;
    for (auto& group : body["filter"]) {
        if (!group.is_array()) continue;
        // With "obj" set to null, conditionPath returns the bare key: for `self` "visit", the path
        // "visit/id" becomes "id".
        for (auto& term : group)
            if (term.is_object() && term.value("obj", Json()) == Json(self)) term["obj"] = nullptr;
    }
    return body;
}

Json page(std::vector<const Json*> hits, const Json& body, bool rowsOnly) {
    const Json sort = body.is_object() ? body.value("sort", Json::array()) : Json::array();
    // Only the first sort entry counts. The sort is stable, so records with equal values keep
    // their order from the list, and a missing value is compared as null.
    if (sort.is_array() && !sort.empty() && sort[0].is_object()) {
        const std::string name = textOf(sort[0].value("name", Json()));
        const bool ascending = sort[0].value("ascending", true);
        if (!name.empty())
            std::stable_sort(hits.begin(), hits.end(), [&](const Json* a, const Json* b) {
                const Json* x = fieldAt(*a, name);
                const Json* y = fieldAt(*b, name);
                const int order = compareValues(x ? *x : Json(), y ? *y : Json());
                return ascending ? order < 0 : order > 0;
            });
    }
    int count = 100, at = 0;
    if (body.is_object() && body.contains("range") && body["range"].is_object()) {
        // At least one row a page keeps the division for "totalPage" defined, and pages count from
        // 0. With 250 hits, count 100 and page 2, rows 200 to 249 are returned and "totalPage" is
        // (250 + 99) / 100 = 3.
        count = std::max(1, body["range"].value("count", 100));
        at = std::max(0, body["range"].value("page", 0));
    }
    const int total = int(hits.size());
    Json data = Json::array();
    for (int i = at * count; i < total && i < (at + 1) * count; ++i) data.push_back(*hits[std::size_t(i)]);
    if (rowsOnly) return data;
    return Json{{"data", data}, {"page", at}, {"count", count}, {"totalCount", total}, {"totalPage", (total + count - 1) / count}};
}

Json erpSearchPage(const Json& records, const Json& params) {
    const Json domain = params.is_array() && !params.empty() ? params[0] : Json::array();
    // A domain with "|" or "&" is not modelled: it matches every record.
    bool modelledDomain = domain.is_array();
    Json terms = Json::array();
    for (const Json& c : modelledDomain ? domain : Json::array()) {
        if (!c.is_array() || c.size() != 3 || !c[0].is_string() || !c[1].is_string()) {
            modelledDomain = false;
            break;
        }
        std::string op = c[1].get<std::string>();
        if (op == "=" || op == "==") op = "eq";
        else if (op == "!=") op = "neq";
        terms.push_back(Json{{"key", c[0]}, {"operation", op}, {"value", c[2]}});
    }
    // Terms gathered before the unreadable condition are thrown away as well, since applying a
    // part of the domain could hide records it was meant to find.
    if (!modelledDomain) terms = Json::array();
    std::vector<const Json*> hits;
    if (records.is_array())
        for (const Json& record : records) {
            bool all = true;
            for (const Json& term : terms)
                if (modelled(records, term) && !matchesTerm(record, term)) all = false;
            if (all) hits.push_back(&record);
        }
    // The offset and limit follow the fields, after the order when one is given.
    const std::size_t at = params.is_array() && params.size() > 2 && params[2].is_string() ? 3 : 2;
    const auto number = [&](std::size_t i) {
        return params.is_array() && params.size() > i && params[i].is_number_integer() ? params[i].get<long long>() : 0LL;
    };
    const std::size_t offset = std::size_t(std::max(0LL, number(at)));
    const long long limit = number(at + 1);
    Json out = Json::array();
    for (std::size_t i = offset; i < hits.size() && (limit <= 0 || out.size() < std::size_t(limit)); ++i)
        out.push_back(*hits[i]);
    // The length is the number of hits before offset and limit, so a client can work out how many
    // pages there are.
    return Json{{"records", out}, {"length", hits.size()}};
}

} // namespace his::demo
