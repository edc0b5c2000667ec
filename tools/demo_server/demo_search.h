#pragma once

// The hospital server's search terms over the sample records: a filter of groups (any group
// holds) of terms (every term holds), each naming a key (inside "obj" when given), an operation
// and a value; then the sort and the page of the body's "range".

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace his::demo {

using Json = nlohmann::ordered_json;

// A value as text: a string as it stands, null as "", anything else as its JSON.
std::string textOf(const Json& value);
// Lower case of the Latin and Cyrillic letters (Mongolian included).
std::string lowered(const std::string& text);
std::vector<std::string> split(const std::string& text, char separator);
// The values at a "/"- or "."-separated path inside a record; a list on the way gives the values
// of each of its entries.
std::vector<const Json*> valuesAt(const Json& record, const std::string& path);
const Json* fieldAt(const Json& record, const std::string& path);
// The text of the first value at the path; "" when there is none or it is null.
std::string textAt(const Json& record, const std::string& path);

// Whether the record holds one term ({"key", "operation", "value", "obj"}).
bool matchesTerm(const Json& record, const Json& term);

// The records that hold every term of `where` and the body's filter. A term on a field no record
// of the list has is one the sample data does not model: it is left out rather than emptying
// every list.
std::vector<const Json*> matching(const Json& records, const Json& where, const Json& body);
// The body with the filter's terms on the object `self` (the searched record itself, as the client
// names it: "visit" for a visit's own id) made terms on the record's own keys.
Json termsOnRecord(Json body, const std::string& self);
// The page of the hits the body's sort and range ask for: {"data", "page", "count",
// "totalCount", "totalPage"}, or the rows alone when `rowsOnly`.
Json page(std::vector<const Json*> hits, const Json& body, bool rowsOnly = false);

// An ERP search over the sample records, from the "web_search_read" arguments [domain, fields,
// (order,) offset, limit, ...]: the records that hold every [field, operator, value] condition on
// a field they have (as in `matching`; a domain with "|" or "&" matches all), from the offset, at
// most `limit` of them (0: all), as {"records", "length"} with the number that matched.
Json erpSearchPage(const Json& records, const Json& params);

} // namespace his::demo
