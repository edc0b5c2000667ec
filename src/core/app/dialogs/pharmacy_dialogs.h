#pragma once

// The pharmacy area's dialogs (ui/pharmacy registers them).
// Each key is declared here only; openers and the registration use it.

#include <optional>

#include "core/app/dialog_key.h"
#include "core/base/date_time.h"
#include "core/base/json.h"

namespace his {

// The period a ward order collection starts with: {"startDate", "endDate"} as ISO text, each
// null or absent for the moment of opening (the nursing header gives neither).
struct OrderCollectionPeriodArgs {
    std::optional<DateTime> startDate;
    std::optional<DateTime> endDate;
    Json write() const;
    // Nothing for a value that is no map, or a date that is neither null nor ISO text.
    static std::optional<OrderCollectionPeriodArgs> read(const Json& json);
};

namespace pharmacy_dialogs {

// A ward's drug-order collection over the period; true once a collection was created.
inline constexpr DialogKey<OrderCollectionPeriodArgs, bool> kCreateOrderCollection{"PharmacyOrderCreateDialog"};

} // namespace pharmacy_dialogs
} // namespace his
