#pragma once

// The values of the add-shift form and its rules: a start after the end or an end on a day
// before the start is refused when chosen; an end at or before the start on the start's own day
// means the next day; the break is a clock time on the shift, inside it.

#include <optional>

#include <QString>

#include "core/base/date_time.h"
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/nursing/nursing_records.h"

namespace his {

struct ShiftDraft {
    std::optional<DutyType> dutyType;
    std::optional<Organization> department;
    std::optional<Practitioner> employee;
    std::optional<DateTime> start;
    std::optional<DateTime> end;         // as chosen; see shiftEnd
    std::optional<DateTime> breakClock;  // only its hour and minute count
    bool acceptOverTime = false;

    // Takes the chosen start (none clears it). A start after the shift's end is refused: the
    // translation key of the refusal, the previous start kept; nullptr when taken.
    const char* chooseStart(std::optional<DateTime> chosen);
    // Takes the chosen end (none clears it). An end on a day before the start's is refused and
    // clears the end: the translation key of the refusal; nullptr when taken.
    const char* chooseEnd(std::optional<DateTime> chosen);

    // The end as sent: on the start's day at or before the start it is the next day's.
    std::optional<DateTime> shiftEnd() const;
    // The break as sent: the break's clock time on the start's day, on the next day when that is
    // before the start; without a break the start's day at 00:00. Nothing without a start.
    std::optional<DateTime> breakTime() const;

    // Why the draft cannot be saved yet (translated), or "" when it can: a start and an end are
    // required and a chosen break must lie within the shift.
    QString saveRefusal() const;
    // The create body of a draft that can be saved, with the status "ASSIGNED".
    CreateBodyDutyRoster body() const;
};

} // namespace his
