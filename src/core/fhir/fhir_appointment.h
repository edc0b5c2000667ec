#pragma once

// Appointments of the record stores with their recurrence templates, the free slots of another
// hospital's schedules, and the note and instruction parts that other resources share.

#include <optional>
#include <string>
#include <vector>

#include "core/fhir/fhir_encounter.h"
#include "core/fhir/fhir_types.h"

namespace his {

// An instruction entry; one with neither key (a CodeableReference, say) reads with both absent.
struct FhirInstruction : BaseBody {
    HIS_RECORD(FhirInstruction, BaseBody)
    std::optional<std::string> instructionMarkdown;
    std::optional<FhirReference> instructionReference;
};

// An Annotation.
struct FhirNote : BaseBody {
    HIS_RECORD(FhirNote, BaseBody)
    std::optional<std::string> text, authorString;
    std::optional<DateTime> time;
};

struct FhirWeeklyTemplate : BaseBody {
    HIS_RECORD(FhirWeeklyTemplate, BaseBody)
    std::optional<bool> monday, tuesday, wednesday, thursday, friday, saturday, sunday;
    std::optional<Json> weekInterval;  // a number as sent
};

struct FhirMonthlyTemplate : BaseBody {
    HIS_RECORD(FhirMonthlyTemplate, BaseBody)
    std::optional<Json> dayOfMonth;  // a number as sent
    std::optional<FhirCoding> nthWeekOfMonth, dayOfWeek;
    std::optional<Json> monthInterval;  // a number as sent
};

struct YearlyTemplate : BaseBody {
    HIS_RECORD(YearlyTemplate, BaseBody)
    std::optional<Json> yearInterval;  // a number as sent
};

// A recurrence template. Its date lists hold dates only: an entry that gives none (null, empty
// or unparsable text) fails the record.
struct RecurrenceTemplate : BaseBody {
    HIS_RECORD(RecurrenceTemplate, BaseBody)
    std::optional<FhirCode> timezone, recurrenceType;
    std::optional<DateTime> lastOccurrenceDate;
    std::optional<Json> occurrenceCount;  // a number as sent
    std::vector<DateTime> occurrenceDate;
    std::optional<FhirWeeklyTemplate> weeklyTemplate;
    std::optional<FhirMonthlyTemplate> monthlyTemplate;
    std::optional<YearlyTemplate> yearlyTemplate;
    std::vector<DateTime> excludingDate;
    std::vector<Json> excludingRecurrenceId;  // numbers as sent
};

// An appointment. Its classes are read and written under "class_".
struct FhirAppointment : FhirBase {
    HIS_RECORD(FhirAppointment, FhirBase)
    std::optional<FhirCode> cancellationReason;
    std::vector<FhirCode> class_, serviceCategory;
    std::vector<FhirInstruction> serviceType;
    std::vector<FhirCode> specialty;
    std::optional<FhirCode> appointmentType;
    std::vector<FhirInstruction> reason;
    std::optional<FhirCode> priority;
    std::optional<std::string> description;
    std::vector<FhirReference> replaces;
    std::vector<FhirVirtualService> virtualService;
    std::vector<FhirReference> supportingInformation;
    std::optional<FhirReference> previousAppointment, originatingAppointment;
    std::optional<DateTime> start, end;
    std::optional<Json> minutesDuration;  // a number as sent
    std::vector<FhirPeriod> requestedPeriod;
    std::vector<FhirReference> slot, account;
    std::optional<DateTime> created, cancellationDate;
    std::vector<FhirNote> note;
    std::vector<FhirInstruction> patientInstruction;
    std::vector<FhirReference> basedOn;
    std::vector<FhirParticipant> participant;
    std::optional<Json> recurrenceId;  // a number as sent
    std::optional<bool> occurrenceChanged;
    std::vector<RecurrenceTemplate> recurrenceTemplate;
    std::optional<std::string> resourceType;
};

// A free slot of a schedule at another hospital. Start and end are turned into local time once
// read; "status" is written, the id and identifier are not.
struct FhirSlot : FhirBase {
    HIS_RECORD(FhirSlot, FhirBase)
    std::optional<bool> active;
    std::optional<FhirReference> schedule;
    std::optional<DateTime> start, end;  // local time
    std::optional<bool> overbooked;
    std::optional<FhirCode> appointmentType;  // one coded value
    std::optional<std::string> comment, resourceType;
};

} // namespace his
