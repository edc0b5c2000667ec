/*
 * Binds the JSON keys of the nursing and care-plan records to their members and formats overtime
 * hours. Each describe() first handles the audit keys, through a shared helper or, for Plan, by
 * itself, and then lists the record's own keys. Nested records are read through their own
 * describe(), so a care plan descends into its activities and from there into their tasks. The
 * DateRead value given with a date decides whether its zone is kept or turned into local time, and
 * whether unreadable text is tolerated.
 */
#include "core/nursing/nursing_records.h"

#include <cstdint>

#include "core/base/audit_forms.h"
#include "core/base/schema.h"

namespace his {

void CarePlanTask::describe(Schema<CarePlanTask>& s) {
    using T = CarePlanTask;
    audit::common(s);
    // The quoted names are the keys of the JSON, independent of the member names: renaming a
    // member changes nothing on the wire, while changing a string does. Both dates keep their
    // zone, so a time sent as 08:00+08:00 is not shifted to another offset when written back.
    s.field("activityId", &T::activityId)
        .field("orderDetailId", &T::orderDetailId)
        .field("taskType", &T::taskType)
        .field("serviceBaseType", &T::serviceBaseType)
        .field("patientId", &T::patientId)
        .date("scheduledDate", &T::scheduledDate, DateRead::KeepZoneLenient)
        .date("executedDate", &T::executedDate, DateRead::KeepZoneLenient)
        .field("practitionerId", &T::practitionerId)
        .field("status", &T::status)
        .field("resultId", &T::resultId)
        .field("note", &T::note)
        .field("practitioner", &T::practitioner)
        .field("serviceId", &T::serviceId)
        .field("service", &T::service);
}
HIS_RECORD_DEFAULTS(CarePlanTask)

void CarePlanActivity::describe(Schema<CarePlanActivity>& s) {
    using A = CarePlanActivity;
    // The strict audit form makes "id" and "voided" required, unlike the common form of the task
    // and the plan. The date mode passed here covers the audit dates only; start and end name
    // theirs below.
    audit::strict(s, DateRead::LocalLenient);
    s.field("carePlanId", &A::carePlanId)
        .field("orderDetailId", &A::orderDetailId)
        .field("serviceId", &A::serviceId)
        .field("frequency", &A::frequency)
        .field("patientId", &A::patientId)
        .field("repeatCount", &A::repeatCount)
        .date("startDate", &A::startDate, DateRead::LocalLenient)
        .date("endDate", &A::endDate, DateRead::LocalLenient)
        .field("note", &A::note)
        .field("status", &A::status)
        .field("serviceBaseType", &A::serviceBaseType)
        .field("tasks", &A::tasks);
}
HIS_RECORD_DEFAULTS(CarePlanActivity)

void CarePlan::describe(Schema<CarePlan>& s) {
    using C = CarePlan;
    audit::common(s);
    // Since activities read strictly, a single one lacking "id" or "voided" makes the whole plan
    // fail, not just that activity.
    s.field("episodeId", &C::episodeId)
        .field("visitId", &C::visitId)
        .field("patientId", &C::patientId)
        .field("practitionerId", &C::practitionerId)
        .field("title", &C::title)
        .field("status", &C::status)
        .field("description", &C::description)
        .field("baseType", &C::baseType)
        .date("startDate", &C::startDate, DateRead::KeepZoneLenient)
        .date("endDate", &C::endDate, DateRead::KeepZoneLenient)
        .field("activities", &C::activities)
        .field("servicePackage", &C::servicePackage)
        .field("patient", &C::patient)
        .field("practitioner", &C::practitioner)
        .field("episode", &C::episode)
        .field("visit", &C::visit)
        .field("packageId", &C::packageId);
}
HIS_RECORD_DEFAULTS(CarePlan)

void NursingCarePlan::describe(Schema<NursingCarePlan>& s) {
    using N = NursingCarePlan;
    audit::common(s);
    // The two number() keys go into Json members instead of an integer, so a duration of 2.5 is
    // not cut to 2.
    s.field("practitionerId", &N::practitionerId)
        .field("description", &N::description)
        .field("patientId", &N::patientId)
        .field("frequency", &N::frequency)
        .date("startDateTime", &N::startDateTime, DateRead::LocalLenient)
        .number("durationDay", &N::durationDay)
        .field("serviceId", &N::serviceId)
        .number("priority", &N::priority)
        .field("nursingCarePlanId", &N::nursingCarePlanId)
        .field("practitioner", &N::practitioner)
        .field("status", &N::status)
        .field("visitId", &N::visitId)
        .field("service", &N::service);
}
HIS_RECORD_DEFAULTS(NursingCarePlan)

void NursingPlan::describe(Schema<NursingPlan>& s) {
    using N = NursingPlan;
    audit::common(s);
    // The nesting is mutual: an entry reads its plans, each plan reads its evaluations, and those
    // are NursingPlan records again. The depth follows the data, and a change to these keys
    // affects both the entries and the evaluations.
    s.field("problemNumber", &N::problemNumber)
        .field("plans", &N::plans)
        .field("evaluation", &N::evaluation)
        .field("nursingProblemPlanId", &N::nursingProblemPlanId)
        .field("nursingProblemPlan", &N::nursingProblemPlan);
}
HIS_RECORD_DEFAULTS(NursingPlan)

void Plan::describe(Schema<Plan>& s) {
    using P = Plan;
    // Plan derives from BaseBody and calls no audit helper, so its audit keys are spelled out
    // here. A key added to the shared helpers does not reach this record by itself.
    s.field("id", &P::id)
        .date("dateCreated", &P::dateCreated, DateRead::KeepZoneLenient)
        .field("creatorUserId", &P::creatorUserId)
        .date("dateChanged", &P::dateChanged, DateRead::KeepZoneLenient)
        .field("modifierUserId", &P::modifierUserId)
        .field("uuid", &P::uuid)
        .date("dateVoided", &P::dateVoided, DateRead::KeepZoneLenient)
        .field("invalidatorUserId", &P::invalidatorUserId)
        .field("voidReason", &P::voidReason)
        .field("voided", &P::voided)
        .field("nursingProblemId", &P::nursingProblemId)
        .field("locationId", &P::locationId)
        .field("plan", &P::plan)
        .field("nursingProblemEvaluation", &P::nursingProblemEvaluation);
}
HIS_RECORD_DEFAULTS(Plan)

void DutyType::describe(Schema<DutyType>& s) {
    using D = DutyType;
    audit::strict(s);
    s.field("name", &D::name).field("description", &D::description);
}
HIS_RECORD_DEFAULTS(DutyType)

void DutyRoster::describe(Schema<DutyRoster>& s) {
    using D = DutyRoster;
    // Passing KeepZone replaces the helper's default lenient reading, so an unreadable audit date
    // fails the shift here, though it would not fail a DutyType.
    audit::strict(s, DateRead::KeepZone);
    // Start and end are essential to a shift and fail the record when unreadable; a bad break time
    // only leaves breakTime empty.
    s.field("practitionerId", &D::practitionerId)
        .field("organizationId", &D::organizationId)
        .date("startTime", &D::startTime, DateRead::Local)
        .date("endTime", &D::endTime, DateRead::Local)
        .field("dutyTypeId", &D::dutyTypeId)
        .field("status", &D::status)
        .field("dutyType", &D::dutyType)
        .field("acceptOverTime", &D::acceptOverTime)
        .date("breakTime", &D::breakTime, DateRead::LocalLenient)
        .field("practitioner", &D::practitioner)
        .field("organization", &D::organization);
}
HIS_RECORD_DEFAULTS(DutyRoster)

void NursingOvertime::describe(Schema<NursingOvertime>& s) {
    using O = NursingOvertime;
    audit::common(s);
    // Start and end may carry different zones without harming the hours, because overtimeHoursText
    // compares instants: 22:00+08:00 to 15:00Z is one hour and gives "1".
    s.date("startTime", &O::startTime, DateRead::KeepZone)
        .field("practitionerId", &O::practitionerId)
        .field("organizationId", &O::organizationId)
        .field("description", &O::description)
        .field("organization", &O::organization)
        .field("practitioner", &O::practitioner)
        .date("endTime", &O::endTime, DateRead::KeepZone);
}
HIS_RECORD_DEFAULTS(NursingOvertime)

std::optional<std::string> overtimeHoursText(const std::optional<DateTime>& start, const std::optional<DateTime>& end) {
    if (!start || !end) return std::nullopt;
    // One tenth of an hour is six minutes, or 360 seconds.
    constexpr std::int64_t kTenthOfHour = 360'000'000;  // microseconds
    const std::int64_t micros = end->toEpochMicros() - start->toEpochMicros();
    // Integer division cuts toward zero, so half a unit is added in the direction of the sign to
    // round halves away from zero. For 2 h 33 min that is 25.5 tenths, which becomes 26 and prints
    // "2.6"; the same span reversed gives -26.
    const std::int64_t tenths = (micros >= 0 ? micros + kTenthOfHour / 2 : micros - kTenthOfHour / 2) / kTenthOfHour;
    // Both parts carry the sign of tenths: -26 splits into -2 and -6.
    const std::int64_t whole = tenths / 10, rest = tenths % 10;
    // A whole part of 0 cannot show a minus sign, so it is added by hand: minus 30 minutes is -5
    // tenths and gives "-0.5". A difference that rounds to 0 tenths prints plain "0".
    std::string text = (tenths < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
    // The sign already stands in front, so the digit is made positive; full hours omit the
    // fraction, and 30 tenths print as "3".
    if (rest != 0) text += "." + std::to_string(rest < 0 ? -rest : rest);
    return text;
}

void NursingTask::describe(Schema<NursingTask>& s) {
    using N = NursingTask;
    audit::strict(s);
    // The lenient mode lets a task with an unreadable date still load, only without its date.
    s.date("date", &N::date, DateRead::KeepZoneLenient)
        .field("practitionerId", &N::practitionerId)
        .field("status", &N::status)
        .field("description", &N::description)
        .field("priority", &N::priority)
        .field("practitioner", &N::practitioner);
}
HIS_RECORD_DEFAULTS(NursingTask)

} // namespace his
