#pragma once

// Records hold JSON values by value, so headers need the complete type; the precompiled header
// makes this cheap. Keep parse/dump calls in .cpp files.
#include <nlohmann/json.hpp>

namespace his {
// Every record and body: key order is part of the wire contract.
using Json = nlohmann::ordered_json;
} // namespace his

// The JSON library's classes are compiled once, in json_instances.cpp, instead of in every file
// that uses them.
#define HIS_JSON_CLASSES(prefix)                                                                    \
    prefix template class nlohmann::basic_json<nlohmann::ordered_map>;                              \
    prefix template struct nlohmann::ordered_map<std::string, his::Json, std::less<>>;              \
    prefix template class std::vector<his::Json>;                                                   \
    prefix template class nlohmann::detail::iter_impl<const his::Json>;                             \
    prefix template class nlohmann::detail::iteration_proxy<nlohmann::detail::iter_impl<his::Json>>; \
    prefix template class nlohmann::detail::iteration_proxy<nlohmann::detail::iter_impl<const his::Json>>; \
    prefix template class nlohmann::detail::iteration_proxy_value<nlohmann::detail::iter_impl<his::Json>>; \
    prefix template class nlohmann::detail::iteration_proxy_value<nlohmann::detail::iter_impl<const his::Json>>; \
    prefix template class nlohmann::detail::json_ref<his::Json>;                                    \
    prefix template class nlohmann::detail::serializer<his::Json>;                                  \
    prefix template class nlohmann::detail::json_sax_dom_parser<his::Json>;                         \
    prefix template class nlohmann::detail::json_sax_dom_callback_parser<his::Json>;
HIS_JSON_CLASSES(extern)

namespace his {

// An object's entries in order (the ordered map is a list of pairs), for code that appends keys
// it knows to be new without the map's linear search for each.
inline std::vector<std::pair<const std::string, Json>>& objectEntries(Json& object) {
    return object.get_ref<Json::object_t&>();
}
} // namespace his
