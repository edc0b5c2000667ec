/*
 * Drops empty top-level entries from a copy of a JSON object, and looks up nested values by dotted
 * path without copying them.
 */
#include "core/base/map_extensions.h"

#include <nlohmann/json.hpp>

namespace his::MapExtensions {

Json clearEmptyKeys(const Json& map) {
    if (!map.is_object()) return map;
    Json out = Json::object();
    auto& entries = objectEntries(out);
    entries.reserve(map.size());
    // Only null and "" have no text form; every other value (false, 0, [], {}) has one.
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->is_null()) continue;
        if (it->is_string() && it->get_ref<const std::string&>().empty()) continue;
        entries.emplace_back(it.key(), *it);
    }
    return out;
}

// For "a.b" the first turn looks up "a"; the second finds no further dot, looks up "b" and returns
// it. A null value found there comes back as a pointer to that null, not as nullptr.
const Json* getObjectDataUsingStr(const Json& map, std::string_view path) {
    const Json* current = &map;
    std::size_t start = 0;
    while (true) {
        const auto dot = path.find('.', start);
        const auto segment = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!current->is_object()) return nullptr;
        const auto it = current->find(segment);
        if (it == current->end()) return nullptr;
        current = &*it;
        if (dot == std::string_view::npos) return current;
        start = dot + 1;
    }
}

} // namespace his::MapExtensions
