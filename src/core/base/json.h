#pragma once

// Records hold JSON values by value, so headers need the complete type; the precompiled header
// makes this cheap. Keep parse/dump calls in .cpp files.
#include <nlohmann/json.hpp>

namespace his {
// Every record and body: key order is part of the wire contract.
using Json = nlohmann::ordered_json;
} // namespace his
