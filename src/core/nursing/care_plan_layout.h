#pragma once

// The grid of a care plan: one column per calendar day, one row per activity, and in each cell
// the activity's tasks scheduled on that day, by their local day.

#include <cstddef>
#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/nursing/nursing_records.h"

namespace his {

struct CarePlanLayout {
    // Local midnights, one per calendar day, without gaps.
    std::vector<DateTime> days;
    // "yyyy.MM.dd EEE" of each day ("2025.03.07 Fri").
    std::vector<std::string> dayLabels;
    // cells[activity][day]: the positions in that activity's tasks of those scheduled on the
    // day, in reply order. A task without a scheduled date is in no cell.
    std::vector<std::vector<std::vector<std::size_t>>> cells;
    // The ids to look up, each once in the order met; a missing id counts as "".
    std::vector<std::string> practitionerIds;
    std::vector<std::string> serviceIds;
    // The plan runs longer than a year: the strip is its first year, and later tasks are in no cell.
    bool firstYearOnly = false;
};

// The day strip runs from the earliest to the latest of today, the activities' starts and ends
// (the start plus the repeat count in days) and the tasks' days, both ends included, for at most a
// year from its first day.
CarePlanLayout layoutCarePlan(const CarePlan& plan, const DateTime& now);

// "yyyy.MM.dd EEE" of the value's local day.
std::string carePlanDayLabel(const DateTime& value);

} // namespace his
