#pragma once

#include <nlohmann/json_fwd.hpp>

namespace his {
// Every record and body: key order is part of the wire contract.
using Json = nlohmann::ordered_json;
} // namespace his
