// Appointments with their recurrence templates, and slots: fixtures read and written back key for
// key, the slot's times turned into local time, the date lists that must hold dates, and the
// strict kinds at any depth.
#include <gtest/gtest.h>

#include "core/fhir/fhir_appointment.h"
#include "support/record_round_trip.h"
#include "support/time_zone.h"

using namespace his;

namespace fhir_appointment_test {

using test::roundTrip;

// Input side of the appointment round trip. It mixes plain values with edge cases: a "class" key
// beside "class_", an explicit null, an empty date text in "cancellationDate", a date-time with an
// offset, one without a zone, and a service type given as a concept instead of an instruction. The
// line breaks fall between JSON tokens, so the raw string still parses. The field test below reads
// this same text, so changing a list length or the start here also changes what that test expects.
constexpr const char* kAppointment = R"({
  "id":"ap-1","status":"booked","identifier":[{"value":"A-1"}],"resourceType":"Appointment","language":"mn",
  "cancellationReason":null,"class":[{"text":"ignored"}],"class_":[{"coding":[{"code":"AMB"}]},{"text":"virtual"}],
  "serviceCategory":[{"text":"gp"}],
  "serviceType":[{"concept":{"text":"consult"}},
    {"instructionMarkdown":"**fast**","instructionReference":{"reference":"DocumentReference/1"}}],
  "specialty":[{"coding":[{"display":"Cardiology"}]}],"appointmentType":{"text":"FOLLOWUP"},
  "reason":[{"reference":{"reference":"Condition/c1"}}],"priority":{"text":"routine"},"description":"Follow-up",
  "replaces":[],"virtualService":[{"channelType":"zoom"}],"supportingInformation":[{"reference":"Observation/o1"}],
  "previousAppointment":{"reference":"Appointment/ap-0"},"originatingAppointment":null,
  "start":"2024-03-05T10:00:00Z","end":"2024-03-05T10:20:00+08:00","minutesDuration":20,
  "requestedPeriod":[{"start":"2024-03-05","end":"2024-03-06"}],"slot":[{"reference":"Slot/slot-1"}],"account":[],
  "created":"2024-03-01T09:15:30.5","cancellationDate":"",
  "note":[{"text":"call first","authorString":"Dr Bat","time":"2024-03-01T09:00:00Z"}],
  "patientInstruction":[{"instructionMarkdown":"no food after midnight"}],
  "basedOn":[{"reference":"ServiceRequest/sr-1"}],"participant":[{"actor":{"reference":"Patient/pat-1"},"status":"accepted"}],
  "recurrenceId":3,"occurrenceChanged":false,
  "recurrenceTemplate":[{"timezone":{"text":"Asia/Ulaanbaatar"},"recurrenceType":{"text":"weekly"},
    "lastOccurrenceDate":"2024-06-25","occurrenceCount":10,"occurrenceDate":["2024-03-05","2024-03-12T10:00:00Z"],
    "weeklyTemplate":{"monday":true,"weekInterval":1},
    "monthlyTemplate":{"dayOfMonth":5,"nthWeekOfMonth":{"code":"first"},"dayOfWeek":{"code":"tue"},"monthInterval":1},
    "yearlyTemplate":{"yearInterval":1},"excludingDate":["2024-04-02"],"excludingRecurrenceId":[4,5.0]}]})";

// What the writer must give for the text above. Every field of a part appears, with null for an
// unset single value and [] for an unset list. The end shows the zone rule: 10:20 at +08:00 is
// 02:20 in UTC and is written with Z, while "created" came without a zone and is written without
// one, its ".5" filled up to ".500". The empty cancellation date becomes null. Entries of
// "serviceType" and "reason" that hold only a concept or a reference keep their place in the list,
// but with both instruction fields null.
constexpr const char* kAppointmentWritten = R"({"cancellationReason":null,
  "class_":[{"coding":[{"system":null,"code":"AMB","display":null}],"text":null},{"coding":[],"text":"virtual"}],
  "serviceCategory":[{"coding":[],"text":"gp"}],
  "serviceType":[{"instructionMarkdown":null,"instructionReference":null},
    {"instructionMarkdown":"**fast**","instructionReference":{"reference":"DocumentReference/1","display":null}}],
  "specialty":[{"coding":[{"system":null,"code":null,"display":"Cardiology"}],"text":null}],
  "appointmentType":{"coding":[],"text":"FOLLOWUP"},"reason":[{"instructionMarkdown":null,"instructionReference":null}],
  "priority":{"coding":[],"text":"routine"},"description":"Follow-up","replaces":[],
  "virtualService":[{"channelType":"zoom","address":null,"sessionKey":null}],
  "supportingInformation":[{"reference":"Observation/o1","display":null}],
  "previousAppointment":{"reference":"Appointment/ap-0","display":null},"originatingAppointment":null,
  "start":"2024-03-05T10:00:00.000Z","end":"2024-03-05T02:20:00.000Z","minutesDuration":20,
  "requestedPeriod":[{"start":"2024-03-05T00:00:00.000","end":"2024-03-06T00:00:00.000"}],
  "slot":[{"reference":"Slot/slot-1","display":null}],"account":[],
  "created":"2024-03-01T09:15:30.500","cancellationDate":null,
  "note":[{"text":"call first","authorString":"Dr Bat","time":"2024-03-01T09:00:00.000Z"}],
  "patientInstruction":[{"instructionMarkdown":"no food after midnight","instructionReference":null}],
  "basedOn":[{"reference":"ServiceRequest/sr-1","display":null}],
  "participant":[{"type":[],"period":null,"actor":{"reference":"Patient/pat-1","display":null},"required":null,"status":"accepted"}],
  "recurrenceId":3,"occurrenceChanged":false,
  "recurrenceTemplate":[{"timezone":{"coding":[],"text":"Asia/Ulaanbaatar"},"recurrenceType":{"coding":[],"text":"weekly"},
    "lastOccurrenceDate":"2024-06-25T00:00:00.000","occurrenceCount":10,
    "occurrenceDate":["2024-03-05T00:00:00.000","2024-03-12T10:00:00.000Z"],
    "weeklyTemplate":{"monday":true,"tuesday":null,"wednesday":null,"thursday":null,"friday":null,"saturday":null,
      "sunday":null,"weekInterval":1},
    "monthlyTemplate":{"dayOfMonth":5,"nthWeekOfMonth":{"system":null,"code":"first","display":null},
      "dayOfWeek":{"system":null,"code":"tue","display":null},"monthInterval":1},
    "yearlyTemplate":{"yearInterval":1},"excludingDate":["2024-04-02T00:00:00.000"],"excludingRecurrenceId":[4,5.0]}],
  "resourceType":"Appointment"})";

// The id comes under "_id" here, where the appointment fixture uses "id". Start and end are both
// UTC instants in different notations, Z and +00:00, and the end carries milliseconds, so the
// conversion to local time is exercised for both notations and for a fraction.
constexpr const char* kSlot = R"({
  "_id":"slot-1","identifier":[{"value":"SL-1"}],"resourceType":"Slot","active":true,
  "schedule":{"reference":"Schedule/pr-4@2024-03-05"},"status":"ACTIVE","start":"2024-03-05T10:00:00Z",
  "end":"2024-03-05T10:20:00.250+00:00","overbooked":false,"appointmentType":{"coding":[{"code":"ROUTINE"}]},
  "comment":"room 2"})";

// The times are the input's instants moved by the eight hours of Asia/Ulaanbaatar: 10:00Z becomes
// 18:00 and 10:20:00.250+00:00 becomes 18:20:00.250, both without a zone mark. These texts are
// right only while the test runs in that zone. The id and the identifier are read but must not
// appear.
constexpr const char* kSlotWritten = R"({"active":true,"schedule":{"reference":"Schedule/pr-4@2024-03-05","display":null},
  "status":"ACTIVE","start":"2024-03-05T18:00:00.000","end":"2024-03-05T18:20:00.250","overbooked":false,
  "appointmentType":{"coding":[{"system":null,"code":"ROUTINE","display":null}],"text":null},"comment":"room 2",
  "resourceType":"Slot"})";

// Base keys read, not written (the slot writes its status); "class" ignored, "class_" kept;
// appointment times in their zone, slot times in local time without a zone.
TEST(FhirAppointmentRecords, ResourcesReadAndWriteBackKeyForKey) {
    // The expected slot texts hold wall-clock hours, so the zone has to be pinned before anything
    // is read; on a machine in another zone 18:00 would come out differently. The guard needs a
    // name: an unnamed temporary would be destroyed at the end of this statement, before the
    // records are read.
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    // Each row gives a label, the reader and writer of one type, the input and the expected
    // output. The empty appointment shows the defaults: lists come back as [], single values as
    // null, and "resourceType" is null as well, so it is taken from the input and not filled in
    // from the type. In the last row a time of day alone, "09:20", is no date-time and leaves the
    // end null without an error, while the unzoned 09:00 is already local and is not shifted.
    test::expectRoundTrips({
        {"appointment", &roundTrip<FhirAppointment>, kAppointment, kAppointmentWritten},
        {"slot", &roundTrip<FhirSlot>, kSlot, kSlotWritten},
        {"appointment, empty", &roundTrip<FhirAppointment>, "{}",
         R"({"cancellationReason":null,"class_":[],"serviceCategory":[],"serviceType":[],"specialty":[],
           "appointmentType":null,"reason":[],"priority":null,"description":null,"replaces":[],"virtualService":[],
           "supportingInformation":[],"previousAppointment":null,"originatingAppointment":null,"start":null,"end":null,
           "minutesDuration":null,"requestedPeriod":[],"slot":[],"account":[],"created":null,"cancellationDate":null,
           "note":[],"patientInstruction":[],"basedOn":[],"participant":[],"recurrenceId":null,"occurrenceChanged":null,
           "recurrenceTemplate":[],"resourceType":null})"},
        {"slot, unzoned and unparsable times", &roundTrip<FhirSlot>, R"({"start":"2024-03-05T09:00:00","end":"09:20"})",
         R"({"active":null,"schedule":null,"status":null,"start":"2024-03-05T09:00:00.000","end":null,"overbooked":null,
           "appointmentType":null,"comment":null,"resourceType":null})"},
    });
    // Counts the top-level keys of the expected text itself. A key missing from both the writer
    // and the expected text would pass the comparison above unnoticed, so a field added to the
    // appointment needs a change here as well as in the fixtures.
    EXPECT_EQ(Json::parse(kAppointmentWritten).size(), 30u);
}

// Reads the parts on their own, so a failure points at the part and not at the whole appointment.
// Weekdays that are not given stay null and do not turn into false, and a null date list reads as
// an empty one. A lone date such as "2024-06" is dropped to null, but the list entry
// "20240305T1000+0800" is complete in its compact form and becomes 02:00 UTC. The year interval
// 2.5 keeps its fraction.
TEST(FhirAppointmentRecords, PartsReadAndWriteBackKeyForKey) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    test::expectRoundTrips({
        {"recurrence template, empty", &roundTrip<RecurrenceTemplate>, R"({"occurrenceDate":null})",
         R"({"timezone":null,"recurrenceType":null,"lastOccurrenceDate":null,"occurrenceCount":null,"occurrenceDate":[],
           "weeklyTemplate":null,"monthlyTemplate":null,"yearlyTemplate":null,"excludingDate":[],"excludingRecurrenceId":[]})"},
        {"recurrence template, unparsable last date", &roundTrip<RecurrenceTemplate>,
         R"({"lastOccurrenceDate":"2024-06","occurrenceDate":["20240305T1000+0800"]})",
         R"({"timezone":null,"recurrenceType":null,"lastOccurrenceDate":null,"occurrenceCount":null,
           "occurrenceDate":["2024-03-05T02:00:00.000Z"],"weeklyTemplate":null,"monthlyTemplate":null,
           "yearlyTemplate":null,"excludingDate":[],"excludingRecurrenceId":[]})"},
        {"weekly template, Monday only", &roundTrip<FhirWeeklyTemplate>, R"({"monday":true})",
         R"({"monday":true,"tuesday":null,"wednesday":null,"thursday":null,"friday":null,"saturday":null,"sunday":null,"weekInterval":null})"},
        {"monthly template, empty", &roundTrip<FhirMonthlyTemplate>, "{}",
         R"({"dayOfMonth":null,"nthWeekOfMonth":null,"dayOfWeek":null,"monthInterval":null})"},
        {"yearly template", &roundTrip<YearlyTemplate>, R"({"yearInterval":2.5})", R"({"yearInterval":2.5})"},
        {"instruction, a codeable reference", &roundTrip<FhirInstruction>, R"({"concept":{"text":"x"}})",
         R"({"instructionMarkdown":null,"instructionReference":null})"},
        {"note, unzoned time", &roundTrip<FhirNote>, R"({"time":"2024-03-05T10:00"})",
         R"({"text":null,"authorString":null,"time":"2024-03-05T10:00:00.000"})"},
    });
}

// Looks at the records in memory, where the round trips see only the written text. That also
// covers fields which are read but never written, such as the ids and the appointment's status.
TEST(FhirAppointmentRecords, SlotTimesAreHeldInLocalTime) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    const auto slot = FhirSlot::fromJson(Json::parse(kSlot));
    // The fixture has no "id" key, so this value can only come from "_id".
    EXPECT_EQ(slot.id, "slot-1");
    ASSERT_EQ(slot.identifier.size(), 1u);
    EXPECT_EQ(slot.status, "ACTIVE");
    // Both times are dereferenced below, so the test has to stop here if either is absent.
    ASSERT_TRUE(slot.start && slot.end);
    EXPECT_FALSE(slot.start->isUtc());
    // 10:00 UTC plus eight hours. The hour is that of the local wall clock, which is what
    // separates a slot from an appointment.
    EXPECT_EQ(slot.start->hour(), 18);
    EXPECT_EQ(slot.end->millisecond(), 250);
    // The slot holds hour 18 in local time and the other side hour 10 in UTC, yet they are equal:
    // the comparison is by instant, not by fields. This shows that the conversion changed only the
    // representation and did not move the slot.
    EXPECT_EQ(*slot.start, DateTime::utc(2024, 3, 5, 10));

    const auto appointment = FhirAppointment::fromJson(Json::parse(kAppointment));
    EXPECT_EQ(appointment.id, "ap-1");
    EXPECT_EQ(appointment.status, "booked");
    // The fixture's start is the same 10:00Z as the slot's, but an appointment keeps it in UTC.
    EXPECT_TRUE(appointment.start->isUtc());
    // The fixture's "class" list has one entry and its "class_" list two, so the size tells which
    // key fills the field.
    ASSERT_EQ(appointment.class_.size(), 2u);
    // Stops the test before the index below if the template list is empty.
    ASSERT_EQ(appointment.recurrenceTemplate.size(), 1u);
    EXPECT_EQ(appointment.recurrenceTemplate[0].occurrenceDate.size(), 2u);
}

// Each row names the type that was asked for, the path to the offending value, the kind expected
// there and the kind found. The type is the outermost one even when the fault lies deep inside: a
// bad date in a template read through an appointment is reported for FhirAppointment at
// "recurrenceTemplate[0].occurrenceDate[1]". List positions count from 0.
TEST(FhirAppointmentRecords, WrongKindsFailWithTheirKeyPath) {
    // Date lists are stricter than single date fields: "2024-06" as the last occurrence date reads
    // as null, but "2024-04" inside "excludingDate" is an error, as are an empty text and a null
    // entry. The expected kind tells two failures apart: "date-time" for a text that is no date,
    // with the text quoted as found, or for a null, and "date-time text" for a value of another
    // JSON kind, such as an integer. The identifier and extension rows show that base keys are
    // checked although they are not written back.
    test::expectReadErrors({
        {"class_ as an object", &roundTrip<FhirAppointment>, R"({"class_":{"text":"AMB"}})", "FhirAppointment",
         "class_", "list", "object"},
        {"an empty occurrence date", &roundTrip<FhirAppointment>,
         R"({"recurrenceTemplate":[{"occurrenceDate":["2024-03-05",""]}]})", "FhirAppointment",
         "recurrenceTemplate[0].occurrenceDate[1]", "date-time", R"("")"},
        {"a null occurrence date", &roundTrip<RecurrenceTemplate>, R"({"occurrenceDate":[null]})",
         "RecurrenceTemplate", "occurrenceDate[0]", "date-time", "null"},
        {"an occurrence date as number", &roundTrip<RecurrenceTemplate>, R"({"occurrenceDate":[20240305]})",
         "RecurrenceTemplate", "occurrenceDate[0]", "date-time text", "integer"},
        {"a partial excluding date", &roundTrip<RecurrenceTemplate>, R"({"excludingDate":["2024-04"]})",
         "RecurrenceTemplate", "excludingDate[0]", "date-time", R"("2024-04")"},
        {"an impossible excluding date", &roundTrip<RecurrenceTemplate>, R"({"excludingDate":["2024-02-30"]})",
         "RecurrenceTemplate", "excludingDate[0]", "date-time", R"("2024-02-30")"},
        {"occurrence dates as text", &roundTrip<RecurrenceTemplate>, R"({"occurrenceDate":"2024-03-05"})",
         "RecurrenceTemplate", "occurrenceDate", "list", "text"},
        {"an excluded recurrence id as text", &roundTrip<RecurrenceTemplate>, R"({"excludingRecurrenceId":[4,"5"]})",
         "RecurrenceTemplate", "excludingRecurrenceId[1]", "number", "text"},
        {"monthly day of week as a list", &roundTrip<FhirAppointment>,
         R"({"recurrenceTemplate":[{"monthlyTemplate":{"dayOfWeek":[{"code":"tue"}]}}]})", "FhirAppointment",
         "recurrenceTemplate[0].monthlyTemplate.dayOfWeek", "object", "list"},
        {"weekly flag as text", &roundTrip<FhirWeeklyTemplate>, R"({"monday":"true"})", "FhirWeeklyTemplate",
         "monday", "boolean", "text"},
        {"service type not an object", &roundTrip<FhirAppointment>, R"({"serviceType":["consult"]})",
         "FhirAppointment", "serviceType[0]", "object", "text"},
        {"instruction reference as text", &roundTrip<FhirAppointment>,
         R"({"patientInstruction":[{"instructionReference":"DocumentReference/1"}]})", "FhirAppointment",
         "patientInstruction[0].instructionReference", "object", "text"},
        {"note time as number", &roundTrip<FhirAppointment>, R"({"note":[{"time":1709632800}]})", "FhirAppointment",
         "note[0].time", "date-time text", "integer"},
        {"minutes as text", &roundTrip<FhirAppointment>, R"({"minutesDuration":"20"})", "FhirAppointment",
         "minutesDuration", "number", "text"},
        {"participant actor as text", &roundTrip<FhirAppointment>, R"({"participant":[{"actor":"Patient/1"}]})",
         "FhirAppointment", "participant[0].actor", "object", "text"},
        {"appointment identifier", &roundTrip<FhirAppointment>, R"({"identifier":{"value":"A-1"}})",
         "FhirAppointment", "identifier", "list", "object"},
        {"slot appointment type as a list", &roundTrip<FhirSlot>, R"({"appointmentType":[{"text":"ROUTINE"}]})",
         "FhirSlot", "appointmentType", "object", "list"},
        {"slot start as number", &roundTrip<FhirSlot>, R"({"start":1709632800})", "FhirSlot", "start",
         "date-time text", "integer"},
        {"slot status as number", &roundTrip<FhirSlot>, R"({"status":1})", "FhirSlot", "status", "text", "integer"},
        {"slot schedule reference", &roundTrip<FhirSlot>, R"({"schedule":{"reference":["Schedule/1"]}})", "FhirSlot",
         "schedule.reference", "text", "list"},
        {"slot extension", &roundTrip<FhirSlot>, R"({"extension":[{"value":[]}]})", "FhirSlot", "extension[0].value",
         "object", "list"},
    });
}

} // namespace fhir_appointment_test
