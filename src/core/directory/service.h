#pragma once

// The catalogue service and the package records of the service catalogue. The service's map is
// kept whole and given back as it came; the keys read are typed.

#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/json_record.h"
#include "core/base/money.h"

namespace his {

struct Service : JsonRecordBase {
    HIS_RECORD(Service, void)
    std::optional<std::string> id;
    std::optional<std::string> code;
    std::optional<std::string> name;
    std::optional<Money> price;
    std::optional<std::string> baseType;
};

HIS_JSON_STAND_IN(ServicePackage)
HIS_JSON_STAND_IN(ServicePackageType)

// A practitioner's named service package. Its services are read, never written.
struct PractitionerPackageService : BaseTableVoid {
    HIS_RECORD(PractitionerPackageService, BaseTableVoid)
    std::optional<std::string> name;
    std::optional<std::string> practitionerId;
    std::vector<std::string> serviceIds;  // empty when absent; a number is taken as its text
    std::vector<Service> services;        // empty when absent
};

} // namespace his
