#pragma once

#include <string_view>

#include "core/base/json.h"

namespace his::MapExtensions {

// A new map, in the same order, without the top-level entries whose value is null or whose text
// form is empty. Nested values stay whole; false, 0, [] and {} stay. A value that is not a map
// is returned unchanged.
Json clearEmptyKeys(const Json& map);

// Follows a "."-separated path of keys through nested maps; nothing (nullptr) when a level is not
// a map or lacks the key. The result points into `map`.
const Json* getObjectDataUsingStr(const Json& map, std::string_view path);

} // namespace his::MapExtensions
