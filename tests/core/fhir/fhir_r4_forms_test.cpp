// The R4 forms a real FHIR R4 server sends where the records' tables have another: each is read
// (and written back in the table's form); a wrong kind inside them still fails the record.
#include <gtest/gtest.h>

#include "core/base/schema.h"
#include "core/fhir/emr_fhir_tab_provider.h"
#include "core/fhir/fhir_appointment.h"
#include "core/fhir/fhir_detail_holders.h"
#include "core/fhir/fhir_encounter.h"
#include "core/fhir/fhir_people.h"
#include "core/fhir/fhir_records.h"
#include "core/fhir/fhir_service_request.h"
#include "core/fhir/fhir_types.h"
#include "support/record_round_trip.h"

using namespace his;

namespace fhir_r4_forms_test {

using test::roundTrip;

// Each row holds a label, the record's round-trip function, the JSON as received and the JSON
// expected back. The expected text lists the record's whole table, so a field missing from the
// input comes back as null, and a key outside the table, such as the diagnosis "rank", is dropped.
TEST(FhirR4Forms, ReadAndWrittenInTheTablesForm) {
    // Address lines join with ", " and blank ones are skipped, so "Peace Avenue 12", "" and
    // "Apartment 5" give "Peace Avenue 12, Apartment 5"; an empty list gives "" while an absent
    // one stays null. A period becomes "start/end", or the start alone without a slash, or null
    // when the object is empty. For a codeable reference the keys inside decide: "coding" or
    // "text" makes it a concept, a bare "display" makes it a reference, and the side not sent is
    // null.
    test::expectRoundTrips({
        {"address lines", &roundTrip<FhirAddress>, R"({"line":["Peace Avenue 12","","Apartment 5"],"city":"UB"})",
         R"({"use":null,"city":"UB","line":"Peace Avenue 12, Apartment 5","district":null,"state":null,"country":null,"postalCode":null,"text":null,"period":null})"},
        {"address, no lines", &roundTrip<FhirAddress>, R"({"line":[]})",
         R"({"use":null,"city":null,"line":"","district":null,"state":null,"country":null,"postalCode":null,"text":null,"period":null})"},
        {"name prefixes and suffixes", &roundTrip<FhirBaseName>, R"({"given":["Bat"],"prefix":["Dr.","Prof."],"suffix":["PhD"]})",
         R"({"use":null,"family":null,"given":["Bat"],"text":null,"prefix":"Dr. Prof.","suffix":"PhD","period":null})"},
        {"contact point period", &roundTrip<FhirBaseTelecom>,
         R"({"value":"99","period":{"start":"2020-01-01","end":"2021-06-30T00:00:00+08:00"}})",
         R"({"system":null,"value":"99","use":null,"rank":null,"period":"2020-01-01/2021-06-30T00:00:00+08:00"})"},
        {"contact point period, start only", &roundTrip<FhirBaseTelecom>, R"({"period":{"start":"2020-01-01"}})",
         R"({"system":null,"value":null,"use":null,"rank":null,"period":"2020-01-01"})"},
        {"contact point period, empty", &roundTrip<FhirBaseTelecom>, R"({"period":{}})",
         R"({"system":null,"value":null,"use":null,"rank":null,"period":null})"},
        {"diagnosis of one reference and one use", &roundTrip<FhirDiagnosis>,
         R"({"condition":{"reference":"Condition/c1","display":"Angina"},"use":{"text":"CC"},"rank":1})",
         R"({"condition":[{"reference":{"reference":"Condition/c1","display":"Angina"},"concept":null}],"use":[{"coding":[],"text":"CC"}]})"},
        {"codeable reference, R5", &roundTrip<FhirCodableReference>, R"({"reference":{"reference":"Condition/c1"},"concept":{"text":"A"}})",
         R"({"reference":{"reference":"Condition/c1","display":null},"concept":{"coding":[],"text":"A"}})"},
        {"codeable reference from a concept", &roundTrip<FhirCodableReference>, R"({"coding":[{"code":"x"}],"text":"A"})",
         R"({"reference":null,"concept":{"coding":[{"system":null,"code":"x","display":null}],"text":"A"}})"},
        {"codeable reference from a display", &roundTrip<FhirCodableReference>, R"({"display":"Dr"})",
         R"({"reference":{"reference":null,"display":"Dr"},"concept":null})"},
    });
}

// Accepting a second form must not loosen the checks inside it. After the input, each row gives
// the record, the path to the bad value, the kind expected and the kind found.
TEST(FhirR4Forms, TheirInnerKindsAreStillChecked) {
    // Paths follow the JSON as it was sent: list positions count from zero, so the 12 in the
    // second place is "line[1]", while a condition sent as a single object has no index in
    // "condition.reference.display". The last row marks a limit of the tolerance: a practitioner's
    // "name" must be a list, and one lone object is an error instead of being wrapped.
    test::expectReadErrors({
        {"a line not text", &roundTrip<FhirAddress>, R"({"line":["12",12]})", "FhirAddress", "line[1]", "text", "integer"},
        {"lines as an object", &roundTrip<FhirAddress>, R"({"line":{"a":"b"}})", "FhirAddress", "line", "text", "object"},
        {"a period start as number", &roundTrip<FhirBaseTelecom>, R"({"period":{"start":2020}})", "FhirBaseTelecom",
         "period.start", "date-time text", "integer"},
        {"one condition of the wrong kind", &roundTrip<FhirDiagnosis>, R"({"condition":{"reference":{"display":1}}})",
         "FhirDiagnosis", "condition.reference.display", "text", "integer"},
        {"a practitioner's one name", &roundTrip<FhirPractitioner>, R"({"name":{"text":"A"}})", "FhirPractitioner",
         "name", "list", "object"},
    });
}

// An R4 encounter: its one service type, its "period" (R5 "actualPeriod", which wins when both
// are sent) and the card title made of it.
TEST(FhirR4Forms, AnR4Encounter) {
    // The same raw JSON feeds both the record and the title below, because groupChildTitle takes
    // the JSON and not a FhirEncounter.
    const Json r4 = Json::parse(R"({"id":"e1","serviceType":{"text":"Cardiology"},"basedOn":[{"display":"Referral"}],
        "period":{"start":"2031-04-02T09:00:00+08:00"}})");
    const FhirEncounter encounter = FhirEncounter::fromJson(r4);
    // ASSERT stops the test here when the list is empty; with EXPECT the next lines would go on to
    // index an element that does not exist.
    ASSERT_EQ(encounter.serviceType.size(), 1u);
    ASSERT_TRUE(encounter.serviceType[0].concept_);
    EXPECT_EQ(encounter.serviceType[0].concept_->text, "Cardiology");
    ASSERT_TRUE(encounter.actualPeriod && encounter.actualPeriod->start);
    // An instant with an offset is written back in UTC: 09:00 at +08:00 is 01:00Z.
    EXPECT_EQ(encounter.toJson()["actualPeriod"]["start"], "2031-04-02T01:00:00.000Z");
    // The title keeps the start exactly as sent, offset included, with none of the conversion the
    // record applies.
    EXPECT_EQ(EmrFhirTabProvider::groupChildTitle("encounter", r4), "Referral (2031-04-02T09:00:00+08:00)");

    // The copy keeps the R4 "period", so both keys are present and the expected dates show which
    // one was used.
    Json both = r4;
    both["actualPeriod"] = Json::parse(R"({"start":"2031-05-01"})");
    // A date without a time becomes midnight and is written with no "Z", since no zone was given
    // and none is assumed.
    EXPECT_EQ(FhirEncounter::fromJson(both).toJson()["actualPeriod"]["start"], "2031-05-01T00:00:00.000");
    EXPECT_EQ(EmrFhirTabProvider::groupChildTitle("encounter", both), "Referral (2031-05-01)");
}

// R4 sends an appointment's and a service request's patient instruction as one text.
TEST(FhirR4Forms, AnInstructionText) {
    // The single text becomes a list of one entry holding it as instructionMarkdown, and the write
    // below gives that list form, not the bare string that came in.
    const auto appointment = FhirAppointment::fromJson(Json::parse(R"({"patientInstruction":"Bring the ECG"})"));
    ASSERT_EQ(appointment.patientInstruction.size(), 1u);
    EXPECT_EQ(appointment.patientInstruction[0].instructionMarkdown, "Bring the ECG");
    EXPECT_EQ(appointment.toJson()["patientInstruction"][0]["instructionMarkdown"], "Bring the ECG");
    const auto request = FhirServiceRequest::fromJson(Json::parse(R"({"patientInstruction":"Fasting"})"));
    ASSERT_EQ(request.patientInstruction.size(), 1u);
    EXPECT_EQ(request.patientInstruction[0].instructionMarkdown, "Fasting");
}

// The strip reads an R4 blood pressure from its LOINC-coded components; the network's own
// "systolic" and "diastolic" still come first.
TEST(FhirR4Forms, TheBloodPressureOfComponents) {
    // The diastolic component comes first, so the values must be picked by code and not by
    // position. The third repeats the systolic code without the LOINC system and must be passed
    // over: a reader that matched the code alone and kept the last hit would show 1 instead of
    // 128.
    const Json r4 = Json::parse(R"({"component":[
        {"code":{"coding":[{"system":"http://loinc.org","code":"8462-4"}]},"valueQuantity":{"value":84,"unit":"mmHg"}},
        {"code":{"coding":[{"system":"http://loinc.org","code":"8480-6"}]},"valueQuantity":{"value":128,"unit":"mmHg"}},
        {"code":{"coding":[{"code":"8480-6"}]},"valueQuantity":{"value":1,"unit":"x"}}]})");
    EXPECT_EQ(FhirPatientVitalSignProvider::valueText("blood_pressure", r4), "128/84 mmHg");
    // One field of the network's own is enough to leave the components aside. With only "systolic"
    // set, the diastolic side stays blank and is not filled with 84 from the components, giving
    // "120/ mm".
    Json own = r4;
    own["systolic"] = Json::parse(R"({"value":120,"unit":"mm"})");
    EXPECT_EQ(FhirPatientVitalSignProvider::valueText("blood_pressure", own), "120/ mm");
    // With no reading at all the text is empty, without a lone "/".
    EXPECT_EQ(FhirPatientVitalSignProvider::valueText("blood_pressure", Json::parse(R"({"component":[]})")), "");
}

// The error of an OperationOutcome reply: the diagnostics of its errors, else their details.
TEST(FhirR4Forms, TheMessageOfAnOperationOutcome) {
    struct Case {
        const char* name;
        const char* body;
        // The text expected from the body alone; nullopt means the body offers no usable error
        // message.
        std::optional<std::string> outcome;
    };
    // Diagnostics win over details within an issue, "fatal" counts as well as "error", and several
    // messages join with "; " in their order. A warning alone yields nothing even though it has
    // diagnostics, and a body that is not JSON gives nullopt instead of throwing.
    const Case cases[] = {
        {"diagnostics", R"({"resourceType":"OperationOutcome","issue":[{"severity":"error","diagnostics":"Slot gone","details":{"text":"D"}}]})", "Slot gone"},
        {"details", R"({"resourceType":"OperationOutcome","issue":[{"severity":"fatal","details":{"text":"Not found"}},{"severity":"error","details":{"text":"Twice"}}]})", "Not found; Twice"},
        {"warnings only", R"({"resourceType":"OperationOutcome","issue":[{"severity":"warning","diagnostics":"W"}]})", std::nullopt},
        {"an error without text", R"({"resourceType":"OperationOutcome","issue":[{"severity":"error"}]})", std::nullopt},
        {"no outcome", R"({"message":"Slot taken"})", std::nullopt},
        {"no JSON", "Bad gateway", std::nullopt},
    };
    for (const auto& c : cases) {
        ResponseMeta reply;
        reply.body = c.body;
        // A distinct message on the reply makes the fallback visible in every case where the body
        // has none to give.
        reply.message = "Server's";
        EXPECT_EQ(fhirOutcomeMessage(reply), c.outcome) << c.name;
        // The outcome's text replaces the reply's own message when there is one; otherwise that
        // message is returned unchanged, as for "Bad gateway", which gives "Server's".
        EXPECT_EQ(fhirErrorMessage(reply), c.outcome ? *c.outcome : std::string("Server's")) << c.name;
    }
}

} // namespace fhir_r4_forms_test
