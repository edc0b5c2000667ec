#pragma once

// Records hold JSON values by value, so headers need the complete type; the precompiled header
// makes this cheap. Keep parse/dump calls in .cpp files.
#include <nlohmann/json.hpp>

namespace his {
// Every record and body: key order is part of the wire contract.
using Json = nlohmann::ordered_json;

// An object's entries in order (the ordered map is a list of pairs), for code that appends keys
// it knows to be new without the map's linear search for each.
inline std::vector<std::pair<const std::string, Json>>& objectEntries(Json& object) {
    return object.get_ref<Json::object_t&>();
}
} // namespace his
