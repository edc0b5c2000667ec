/*
 * Compiles here, once, the JSON library classes that json.h declares extern.
 */
#include "core/base/json.h"

static_assert(std::is_same_v<his::Json::object_t, nlohmann::ordered_map<std::string, his::Json, std::less<>>>);
static_assert(std::is_same_v<his::Json::array_t, std::vector<his::Json>>);

HIS_JSON_CLASSES()
