#pragma once

#include <string>
#include <vector>

#include "core/base/json.h"

namespace his::test {

// The keys of a JSON object, in order.
inline std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

} // namespace his::test
