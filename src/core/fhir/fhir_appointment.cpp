/*
 * Ties the members of the appointment, recurrence and slot records to their JSON keys, one table
 * per record type. Each describe() hands its Schema to a fhir::Table and chains one call per key,
 * and the call chosen (field, number, numbers, localTime, textOrRecords) settles how that value is
 * treated. Records nest through their member types: an appointment holds recurrence templates,
 * which in turn hold the weekly, monthly and yearly ones. A renamed string here changes the JSON
 * format, while a renamed member does not.
 */
#include "core/fhir/fhir_appointment.h"

#include "core/fhir/fhir_schema.h"

namespace his {

void FhirInstruction::describe(Schema<FhirInstruction>& s) {
    fhir::Table(s)
        .field("instructionMarkdown", &FhirInstruction::instructionMarkdown)
        .field("instructionReference", &FhirInstruction::instructionReference);
}
HIS_RECORD_DEFAULTS(FhirInstruction)

void FhirNote::describe(Schema<FhirNote>& s) {
    fhir::Table(s)
        .field("text", &FhirNote::text)
        .field("authorString", &FhirNote::authorString)
        .field("time", &FhirNote::time);
}
HIS_RECORD_DEFAULTS(FhirNote)

void FhirWeeklyTemplate::describe(Schema<FhirWeeklyTemplate>& s) {
    using T = FhirWeeklyTemplate;
    // The seven days are optional flags, so a day that was not sent stays apart from one sent as
    // false. weekInterval goes through number() because its member is raw Json, not a C++ integer.
    fhir::Table(s)
        .field("monday", &T::monday)
        .field("tuesday", &T::tuesday)
        .field("wednesday", &T::wednesday)
        .field("thursday", &T::thursday)
        .field("friday", &T::friday)
        .field("saturday", &T::saturday)
        .field("sunday", &T::sunday)
        .number("weekInterval", &T::weekInterval);
}
HIS_RECORD_DEFAULTS(FhirWeeklyTemplate)

void FhirMonthlyTemplate::describe(Schema<FhirMonthlyTemplate>& s) {
    using T = FhirMonthlyTemplate;
    // A dayOfMonth of 15 with a monthInterval of 2 means the 15th of every second month;
    // nthWeekOfMonth and dayOfWeek are codings that name a weekday instead.
    fhir::Table(s)
        .number("dayOfMonth", &T::dayOfMonth)
        .field("nthWeekOfMonth", &T::nthWeekOfMonth)
        .field("dayOfWeek", &T::dayOfWeek)
        .number("monthInterval", &T::monthInterval);
}
HIS_RECORD_DEFAULTS(FhirMonthlyTemplate)

void YearlyTemplate::describe(Schema<YearlyTemplate>& s) {
    fhir::Table(s).number("yearInterval", &YearlyTemplate::yearInterval);
}
HIS_RECORD_DEFAULTS(YearlyTemplate)

void RecurrenceTemplate::describe(Schema<RecurrenceTemplate>& s) {
    using T = RecurrenceTemplate;
    // The weekly, monthly and yearly templates are separate optionals and nothing here links them
    // to recurrenceType, so test each for presence before use. excludingRecurrenceId takes
    // numbers(), the list form, as its member is a vector of Json.
    fhir::Table(s)
        .field("timezone", &T::timezone)
        .field("recurrenceType", &T::recurrenceType)
        .field("lastOccurrenceDate", &T::lastOccurrenceDate)
        .number("occurrenceCount", &T::occurrenceCount)
        .field("occurrenceDate", &T::occurrenceDate)
        .field("weeklyTemplate", &T::weeklyTemplate)
        .field("monthlyTemplate", &T::monthlyTemplate)
        .field("yearlyTemplate", &T::yearlyTemplate)
        .field("excludingDate", &T::excludingDate)
        .numbers("excludingRecurrenceId", &T::excludingRecurrenceId);
}
HIS_RECORD_DEFAULTS(RecurrenceTemplate)

void FhirAppointment::describe(Schema<FhirAppointment>& s) {
    using T = FhirAppointment;
    // serviceType, reason and patientInstruction share one record type, but only
    // patientInstruction uses textOrRecords, whose template argument names the member that plain
    // text belongs to.
    fhir::Table(s)
        .field("cancellationReason", &T::cancellationReason)
        .field("class_", &T::class_)
        .field("serviceCategory", &T::serviceCategory)
        .field("serviceType", &T::serviceType)
        .field("specialty", &T::specialty)
        .field("appointmentType", &T::appointmentType)
        .field("reason", &T::reason)
        .field("priority", &T::priority)
        .field("description", &T::description)
        .field("replaces", &T::replaces)
        .field("virtualService", &T::virtualService)
        .field("supportingInformation", &T::supportingInformation)
        .field("previousAppointment", &T::previousAppointment)
        .field("originatingAppointment", &T::originatingAppointment)
        .field("start", &T::start)
        .field("end", &T::end)
        .number("minutesDuration", &T::minutesDuration)
        .field("requestedPeriod", &T::requestedPeriod)
        .field("slot", &T::slot)
        .field("account", &T::account)
        .field("created", &T::created)
        .field("cancellationDate", &T::cancellationDate)
        .field("note", &T::note)
        .textOrRecords<&FhirInstruction::instructionMarkdown>("patientInstruction", &T::patientInstruction)
        .field("basedOn", &T::basedOn)
        .field("participant", &T::participant)
        .number("recurrenceId", &T::recurrenceId)
        .field("occurrenceChanged", &T::occurrenceChanged)
        .field("recurrenceTemplate", &T::recurrenceTemplate)
        .field("resourceType", &T::resourceType)
        .readBase();
}
HIS_RECORD_DEFAULTS(FhirAppointment)

void FhirSlot::describe(Schema<FhirSlot>& s) {
    using T = FhirSlot;
    // The appointment request depends on two inherited members, status in tapSlot and id in
    // keepChosenSlotIfListed, so the base part must still be read. Both times use localTime,
    // unlike the appointment's start and end, which are plain fields.
    fhir::Table(s)
        .field("active", &T::active)
        .field("schedule", &T::schedule)
        .writeBase("status", &FhirBase::status)
        .localTime("start", &T::start)
        .localTime("end", &T::end)
        .field("overbooked", &T::overbooked)
        .field("appointmentType", &T::appointmentType)
        .field("comment", &T::comment)
        .field("resourceType", &T::resourceType)
        .readBase();
}
HIS_RECORD_DEFAULTS(FhirSlot)

} // namespace his
