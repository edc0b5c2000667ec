#pragma once

// The filter a billing list over a period sends: one "dateCreated" "BET" term, as the filter's
// writer gives it.

#include "core/base/json.h"

namespace his::test {

inline Json dateCreatedBetween(const char* value) {
    return Json::array(
        {Json::array({Json{{"key", "dateCreated"}, {"operation", "BET"}, {"value", value}, {"obj", nullptr}}})});
}

} // namespace his::test
