#include "core/nursing/care_plan_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_set>

#include "core/base/checked_math.h"
#include "core/base/civil_date.h"
#include "core/base/date_extensions.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Days since 1970-01-01 of a wall-clock date.
std::int64_t dayNumber(const DateTime& value) {
    return daysFromCivil(value.year(), static_cast<unsigned>(value.month()), static_cast<unsigned>(value.day()));
}

// The instant `count` whole days after `start`; held at the end of the range when the seconds do
// not fit.
DateTime daysAfter(const DateTime& start, std::int64_t count) {
    const std::optional<std::int64_t> seconds = checked::mul(count, 86400);
    return start.addSeconds(seconds.value_or(std::numeric_limits<std::int64_t>::max()));
}

class DistinctIds {
public:
    void add(const std::optional<std::string>& id) {
        const std::string& value = id ? *id : empty_;
        if (seen_.insert(value).second) ids_.push_back(value);
    }
    std::vector<std::string> take() { return std::move(ids_); }

private:
    std::string empty_;
    std::unordered_set<std::string> seen_;
    std::vector<std::string> ids_;
};

} // namespace HIS_LOCAL
} // namespace

std::string carePlanDayLabel(const DateTime& value) {
    return DateTimeFormatting::formatPattern(value.toLocal(), "yyyy.MM.dd EEE");
}

CarePlanLayout layoutCarePlan(const CarePlan& plan, const DateTime& now) {
    using HIS_LOCAL::dayNumber;
    // Days are compared by their number: comparing date-times as instants asks the time zone.
    const DateTime today = now.toLocal().startOfDay();
    const std::int64_t todayNumber = dayNumber(today);
    std::int64_t firstNumber = todayNumber;
    std::int64_t lastNumber = todayNumber;
    const auto widen = [&](std::int64_t day) {
        firstNumber = std::min(firstNumber, day);
        lastNumber = std::max(lastNumber, day);
    };
    CarePlanLayout layout;
    layout.cells.resize(plan.activities.size());
    // Each task's local day, by activity; none for a task without a date.
    std::vector<std::vector<std::optional<std::int64_t>>> taskDays(plan.activities.size());
    HIS_LOCAL::DistinctIds practitioners, services;
    for (std::size_t a = 0; a < plan.activities.size(); ++a) {
        const CarePlanActivity& activity = plan.activities[a];
        if (activity.startDate) {
            widen(dayNumber(activity.startDate->toLocal()));
            // A count below zero gives no end: an activity runs on from its start.
            if (activity.repeatCount && *activity.repeatCount >= 0)
                widen(dayNumber(HIS_LOCAL::daysAfter(*activity.startDate, *activity.repeatCount).toLocal()));
        }
        services.add(activity.serviceId);
        taskDays[a].reserve(activity.tasks.size());
        for (const CarePlanTask& task : activity.tasks) {
            std::optional<std::int64_t> day;
            if (task.scheduledDate) {
                day = dayNumber(task.scheduledDate->toLocal());
                widen(*day);
            }
            taskDays[a].push_back(day);
            practitioners.add(task.practitionerId);
        }
    }

    // Dates lie within about 292,000 years of 1970, so the distance to today fits in an int.
    const DateTime first = today.addDays(static_cast<int>(firstNumber - todayNumber));
    // At most the first year is laid out: the day before the same date a year later.
    const std::int64_t yearEnd =
        daysFromCivil(std::int64_t(first.year()) + 1, static_cast<unsigned>(first.month()),
                      static_cast<unsigned>(first.day())) - 1;
    layout.firstYearOnly = lastNumber > yearEnd;
    lastNumber = std::min(lastNumber, yearEnd);
    const std::size_t dayCount = static_cast<std::size_t>(lastNumber - firstNumber + 1);
    layout.days.reserve(dayCount);
    layout.dayLabels.reserve(dayCount);
    for (std::size_t i = 0; i < dayCount; ++i) {
        layout.days.push_back(first.addDays(static_cast<int>(i)));
        layout.dayLabels.push_back(carePlanDayLabel(layout.days.back()));
    }
    for (std::size_t a = 0; a < plan.activities.size(); ++a) {
        std::vector<std::vector<std::size_t>>& row = layout.cells[a];
        row.resize(dayCount);
        for (std::size_t t = 0; t < taskDays[a].size(); ++t)
            if (taskDays[a][t] && *taskDays[a][t] <= lastNumber)
                row[static_cast<std::size_t>(*taskDays[a][t] - firstNumber)].push_back(t);
    }
    layout.practitionerIds = practitioners.take();
    layout.serviceIds = services.take();
    return layout;
}

} // namespace his
