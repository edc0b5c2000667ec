#pragma once

// One line of the reception's service cart: a service and how many of it.

#include <optional>

#include "core/base/json.h"
#include "core/directory/service.h"

namespace his {

struct LcAddedService {
    Service service;
    int quantity = 1;
    std::optional<Json> target;
    std::optional<Json> parameters;
};

} // namespace his
