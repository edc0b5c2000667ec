#pragma once

// One supply line of a service. Kept whole until the supply records are built field by field.

#include "core/base/json_record.h"

namespace his {

struct ServiceSupply : JsonRecordBase {
    HIS_JSON_STAND_IN_READER(ServiceSupply)
    std::optional<std::string> serviceId() const { return text("serviceId"); }
    std::optional<std::string> supplyId() const { return text("supplyId"); }
};

} // namespace his
