#pragma once

// Request bodies of the operating theatre.

#include <optional>
#include <string>
#include <vector>

#include "core/base/record.h"
#include "core/base/date_time.h"

namespace his {

// A surgery's start (start time) or completion (end time).
struct OtSurgeryTimeBody : BaseBody {
    HIS_BODY(OtSurgeryTimeBody, BaseBody)
    std::optional<DateTime> actualStartDateTime;
    std::optional<DateTime> actualEndDateTime;
    std::optional<std::string> id;
};

// A theatre room's new status.
struct OtStatusBody : BaseBody {
    HIS_BODY(OtStatusBody, BaseBody)
    std::optional<std::string> status;
};

// The period chart of the theatre dashboard.
struct OtDashboardPeriodBody : BaseBody {
    HIS_BODY(OtDashboardPeriodBody, BaseBody)
    OtDashboardPeriodBody(DateTime startDate, DateTime endDate, std::string period)
        : startDate(startDate), endDate(endDate), period(std::move(period)) {}
    DateTime startDate;
    DateTime endDate;
    std::string period;  // the option as chosen: "Week", "Month" or "Year"
};

struct CreateBodySurgeryConfirm : BaseBody {
    HIS_BODY(CreateBodySurgeryConfirm, BaseBody)
    std::vector<std::string> surgeryIds;
};

} // namespace his
