#pragma once

// The catalogue service, kept whole until the service catalogue builds it field by field.

#include <optional>
#include <string>

#include "core/base/json_record.h"
#include "core/base/money.h"

namespace his {

struct Service : JsonRecordBase {
    HIS_JSON_STAND_IN_READER(Service)
    std::optional<std::string> code() const { return text("code"); }
    std::optional<std::string> name() const { return text("name"); }
    // Nothing when absent or not an amount.
    std::optional<Money> price() const;
    std::optional<std::string> baseType() const { return text("baseType"); }
};

HIS_JSON_STAND_IN(ServicePackage)
HIS_JSON_STAND_IN(ServicePackageType)
HIS_JSON_STAND_IN(PractitionerPackageService)

} // namespace his
