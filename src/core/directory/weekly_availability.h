#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/record.h"

namespace his {

// One weekly working window of a practitioner or an organization.
struct WeeklyAvailability : BaseBody {
    HIS_RECORD_ROOT(WeeklyAvailability)
    std::optional<std::string> dayOfWeek;
    std::optional<std::string> startTime;
    std::optional<std::string> endTime;
    std::optional<std::int64_t> maxAppointmentLimit;
};

} // namespace his
