#pragma once

#include <optional>
#include <string>

#include "core/base/base_table.h"
#include "core/base/record.h"
#include "core/base/date_time.h"

namespace his {

// A medical speciality. Only "id" (required), "name" and "description" are read; the other base
// keys are written empty.
struct Specialty : BaseTableVoid {
    HIS_RECORD(Specialty, BaseTableVoid)
    Specialty() = default;
    Specialty(std::optional<std::string> id, std::optional<std::string> name,
              std::optional<std::string> description);
    std::optional<std::string> name;
    std::optional<std::string> description;
};

// One entry of the address catalogue (city or province, district, sub-district). Base dates are
// read leniently and keep their zone; a missing "id" reads as "".
struct City : BaseTableVoid {
    HIS_RECORD(City, BaseTableVoid)
    std::optional<std::string> code;
    std::optional<std::string> name;
};

// An insurance company. "id" is required; base dates are strict and keep their zone.
struct InsuranceAgency : BaseTableVoid {
    HIS_RECORD(InsuranceAgency, BaseTableVoid)
    InsuranceAgency() = default;
    InsuranceAgency(std::optional<std::string> address, std::optional<DateTime> dateCreated,
                    std::optional<std::string> email, std::optional<std::string> id,
                    std::optional<std::string> name, std::optional<std::string> phoneNumber,
                    std::optional<std::string> creatorUserId = std::nullopt,
                    std::optional<DateTime> dateChanged = std::nullopt,
                    std::optional<std::string> modifierUserId = std::nullopt,
                    std::optional<std::string> uuid = std::nullopt,
                    std::optional<DateTime> dateVoided = std::nullopt,
                    std::optional<std::string> invalidatorUserId = std::nullopt,
                    std::optional<std::string> voidReason = std::nullopt, bool voided = false);
    std::optional<std::string> name;
    std::optional<std::string> address;
    std::optional<std::string> phoneNumber;
    std::optional<std::string> email;
};

} // namespace his
