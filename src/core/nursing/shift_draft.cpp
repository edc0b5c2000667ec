/*
 * Applies the rules of the add-shift form. The end is stored as chosen and moved to the next day
 * only when read through shiftEnd(), so it follows a later change of the start. body() sends the
 * same shiftEnd() and breakTime() that saveRefusal() tests, and checks nothing itself.
 */
#include "core/nursing/shift_draft.h"

#include <string>

#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr std::int64_t kDaySeconds = 24 * 60 * 60;

// The end of a shift that starts at `start` and was given `end`.
DateTime endAfter(const DateTime& start, const DateTime& end) {
    // Start 20:00 and end 08:00, both on the 5th, give 08:00 on the 6th; an end on another day
    // passes unchanged.
    if (end.startOfDay() == start.startOfDay() && end <= start) return end.addSeconds(kDaySeconds);
    return end;
}

QString requiredText(const char* labelKey) { return translate(labelKey) + QLatin1Char(' ') + translate("isRequired"); }

} // namespace HIS_LOCAL
} // namespace

const char* ShiftDraft::chooseStart(std::optional<DateTime> chosen) {
    if (chosen && end && HIS_LOCAL::endAfter(*chosen, *end) < *chosen) return "Start_date_must_be_before_end_date";
    start = chosen;
    return nullptr;
}

const char* ShiftDraft::chooseEnd(std::optional<DateTime> chosen) {
    // True only for an end on an earlier day, since endAfter moves a same-day end past the start.
    if (chosen && start && HIS_LOCAL::endAfter(*start, *chosen) < *start) {
        end.reset();
        return "End_date_must_be_after_start_date";
    }
    end = chosen;
    return nullptr;
}

std::optional<DateTime> ShiftDraft::shiftEnd() const {
    if (!end || !start) return end;
    return HIS_LOCAL::endAfter(*start, *end);
}

std::optional<DateTime> ShiftDraft::breakTime() const {
    if (!start) return std::nullopt;
    const DateTime day = start->startOfDay();
    if (!breakClock) return day;
    const DateTime onStartDay = day.addSeconds(breakClock->hour() * 3600 + breakClock->minute() * 60);
    // With a start at 20:00, a break at 02:00 falls on the next day and one at 22:00 stays.
    return onStartDay < *start ? onStartDay.addSeconds(HIS_LOCAL::kDaySeconds) : onStartDay;
}

QString ShiftDraft::saveRefusal() const {
    if (!start) return HIS_LOCAL::requiredText("Start_time");
    if (!end) return HIS_LOCAL::requiredText("End_time");
    // Without a chosen break, breakTime() gives 00:00, which may precede the start, so that value
    // is not tested.
    if (breakClock) {
        const DateTime breakAt = *breakTime();
        if (breakAt < *start || breakAt > *shiftEnd()) return translate("Break_time_must_be_within_shift");
    }
    return {};
}

CreateBodyDutyRoster ShiftDraft::body() const {
    CreateBodyDutyRoster body;
    body.practitionerId = employee ? employee->id : std::nullopt;
    body.organizationId = department ? department->id : std::nullopt;
    body.startTime = start;
    body.endTime = shiftEnd();
    body.dutyTypeId = dutyType ? dutyType->id : std::nullopt;
    body.status = std::string(kDutyRosterAssigned);
    body.breakTime = breakTime();
    body.acceptOverTime = acceptOverTime;
    return body;
}

} // namespace his
