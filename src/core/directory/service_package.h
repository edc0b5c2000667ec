#pragma once

// The packages of the service catalogue: a priced package of services and its type.

#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/money.h"
#include "core/directory/practitioner.h"
#include "core/directory/service.h"

namespace his {

// The type of a package; also the package an order belongs to.
struct ServicePackageType : BaseTableVoid {
    HIS_RECORD(ServicePackageType, BaseTableVoid)
    std::optional<std::string> name;
    std::optional<std::string> description;
};

// A priced package of services with its practitioner and its period.
struct ServicePackage : BaseTableVoid {
    HIS_RECORD(ServicePackage, BaseTableVoid)
    std::optional<std::string> name;
    std::optional<DateTime> startDate;  // in the zone of the text; text that does not read is none
    std::optional<DateTime> endDate;
    std::optional<std::string> practitionerId;
    std::optional<std::string> typeId;
    std::optional<Money> packagePrice;  // written back as it came
    std::optional<Money> servicePrice;
    std::optional<bool> active;
    std::optional<ServicePackageType> type;
    std::optional<Practitioner> practitioner;
    std::vector<std::string> categories;  // empty when absent
    std::vector<Service> services;        // empty when absent
};

} // namespace his
