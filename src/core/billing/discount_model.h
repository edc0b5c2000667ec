#pragma once

// A discount of a patient, as the billing tab lists it.

#include <optional>
#include <string>

#include "core/base/base_table.h"

namespace his {

struct DiscountModel : BaseTableVoid {
    HIS_RECORD(DiscountModel, BaseTableVoid)
    std::optional<std::string> type;
    std::optional<std::string> discountPercent;
    std::optional<std::string> discountAmount;
    std::optional<std::string> expirationDate;
    std::optional<std::string> name;
    std::optional<std::string> status;

    // A sample discount: type "TYPE", expiring "2024-12-23", named "Name".
    static DiscountModel sample(std::string id, std::string amount, std::string percent, std::string status);
};

} // namespace his
