// Encounters, locations and health-care services: fixtures read and written back key for key,
// what an encounter's location entry keeps, the price rule, and the strict kinds at any depth.
#include <gtest/gtest.h>

#include "core/base/schema.h"
#include "core/fhir/fhir_encounter.h"
#include "support/record_round_trip.h"
#include "support/time_zone.h"

using namespace his;

namespace fhir_encounter_test {

using test::roundTrip;

// Input for the encounter round trip, with traps among the ordinary values. It carries both "_id"
// and "id", of which "_id" wins, and a list under "class" next to the real "class_"; a list read
// the way "class_" is read would be an error. Lists come filled, empty (basedOn) and null
// (careTeam), and dates come with an offset, with Z, with no zone and as empty text. What the
// record makes of all this is in kEncounterWritten, so the two texts must be changed together.
constexpr const char* kEncounter = R"({
  "_id":"enc-1","id":"other","resourceType":"Encounter","status":"finished","identifier":[{"system":"s","value":"E-1"}],
  "meta":{"profile":["p"]},"text":{"status":"generated","div":"<div/>"},"extension":[{"url":"u","value":{"x":1}}],
  "class_":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/v3-ActCode","code":"AMB","display":"ambulatory"}]},
  "class":[1,2],
  "statusHistory":[{"text":"planned"}],"classHistory":[{"coding":[{"code":"IMP"}]}],"type":[{"text":"checkup"}],
  "serviceType":[{"concept":{"text":"cardiology"}}],"subject":{"reference":"Patient/pat-1","display":"Saraa"},
  "subjectStatus":{"text":"arrived"},"episodeOfCare":[{"reference":"EpisodeOfCare/1"}],"basedOn":[],"careTeam":null,
  "partOf":{"reference":"Encounter/0"},"serviceProvider":{"display":"Hospital 2"},
  "participant":[{"type":[{"text":"ATND"}],"period":{"start":"2024-03-05T10:00:00+08:00"},
    "actor":{"reference":"Practitioner/pr-4"},"required":true,"status":"accepted"}],
  "appointment":[{"reference":"Appointment/ap-1"}],
  "virtualService":[{"channelType":"zoom","address":"https://meet.example/x","sessionKey":"k"}],
  "actualPeriod":{"start":"2024-03-05T10:00:00Z","end":"2024-03-05 11:30"},
  "plannedStartDate":"2024-03-05T10:00Z","plannedEndDate":"",
  "length":{"value":30,"unit":"min"},
  "reason":[{"use":[{"text":"chief"}],"value":[{"reference":{"reference":"Condition/c1"}}]}],
  "diagnosis":[{"condition":[{"concept":{"coding":[{"code":"I10"}]}}],"use":[{"text":"billing"}]}],
  "account":[{"reference":"Account/1"}],"dietPreference":[{"text":"vegetarian"}],"specialArrangement":[],
  "specialCourtesy":[{"text":"VIP"}],
  "admission":{"preAdmissionIdentifier":{"system":"s","value":"PA-1","use":"x"},"origin":{"display":"home"},
    "admitSource":{"text":"emergency"},"reAdmission":null,"destination":{"display":"home"},
    "dischargeDisposition":{"text":"home"}},
  "location":[{"location":{"reference":"Location/ward-3","display":"Ward 3"},"status":"active","form":{"text":"ward"},
    "period":{"start":"2024-03-05T10:00:00Z"}}]})";

// Expected output for kEncounter. A field that got no value is still written, as null or, for a
// list, as [], so the null careTeam becomes []. The participant's 10:00 at +08:00 comes out as
// 02:00 in UTC, a time with no zone stays without one, and the empty plannedEndDate becomes null.
// The location entry loses its location, status and period here, though the record holds them, and
// the extra "use" of the pre-admission identifier is gone.
constexpr const char* kEncounterWritten = R"({"statusHistory":[{"coding":[],"text":"planned"}],
  "classHistory":[{"coding":[{"system":null,"code":"IMP","display":null}],"text":null}],
  "type":[{"coding":[],"text":"checkup"}],"serviceType":[{"reference":null,"concept":{"coding":[],"text":"cardiology"}}],
  "subject":{"reference":"Patient/pat-1","display":"Saraa"},"subjectStatus":{"coding":[],"text":"arrived"},
  "episodeOfCare":[{"reference":"EpisodeOfCare/1","display":null}],"basedOn":[],"careTeam":[],
  "partOf":{"reference":"Encounter/0","display":null},"serviceProvider":{"reference":null,"display":"Hospital 2"},
  "participant":[{"type":[{"coding":[],"text":"ATND"}],"period":{"start":"2024-03-05T02:00:00.000Z","end":null},
    "actor":{"reference":"Practitioner/pr-4","display":null},"required":true,"status":"accepted"}],
  "appointment":[{"reference":"Appointment/ap-1","display":null}],
  "virtualService":[{"channelType":"zoom","address":"https://meet.example/x","sessionKey":"k"}],
  "actualPeriod":{"start":"2024-03-05T10:00:00.000Z","end":"2024-03-05T11:30:00.000"},
  "plannedStartDate":"2024-03-05T10:00:00.000Z","plannedEndDate":null,
  "length":{"value":30,"comparator":null,"unit":"min","system":null,"code":null},
  "reason":[{"use":[{"coding":[],"text":"chief"}],"value":[{"reference":{"reference":"Condition/c1","display":null},"concept":null}]}],
  "diagnosis":[{"condition":[{"reference":null,"concept":{"coding":[{"system":null,"code":"I10","display":null}],"text":null}}],
    "use":[{"coding":[],"text":"billing"}]}],
  "account":[{"reference":"Account/1","display":null}],"dietPreference":[{"coding":[],"text":"vegetarian"}],
  "specialArrangement":[],"specialCourtesy":[{"coding":[],"text":"VIP"}],
  "admission":{"preAdmissionIdentifier":{"system":"s","value":"PA-1"},"origin":{"reference":null,"display":"home"},
    "admitSource":{"coding":[],"text":"emergency"},"reAdmission":null,"destination":{"reference":null,"display":"home"},
    "dischargeDisposition":{"coding":[],"text":"home"}},
  "location":[{"operationalStatus":null,"name":null,"alias":[],"description":null,"mode":null,"type":[],"contact":[],
    "address":null,"form":{"coding":[],"text":"ward"},"position":null,"managingOrganization":null,"partOf":null,
    "characteristic":[],"hoursOfOperation":[],"virtualService":[],"endpoint":[],"resourceType":null}],
  "resourceType":"Encounter"})";

// Location input that reaches into the nested parts: contact point, address, position and opening
// hours. The contact point's period is plain text, "2024-2026", while the location's own period is
// an object. The keys "location" and "period" are the ones an encounter's location entry uses;
// here they show that a location reads them without writing them.
constexpr const char* kLocation = R"({
  "id":"loc-1","status":"active","resourceType":"Location",
  "operationalStatus":{"coding":[{"code":"O","display":"Occupied"}]},"name":"Ward 3","alias":["W3","Third ward"],
  "description":"Cardiology ward","mode":"instance","type":[{"text":"HOSP"}],
  "contact":[{"purpose":[{"text":"ADMIN"}],"contactPoint":{"system":"phone","value":"7011 2233","use":"work","rank":1,
    "period":"2024-2026"},"organization":{"reference":"Organization/h2"},"individual":{"display":"Head nurse"}}],
  "address":{"text":"UB, 12 Peace Ave","city":"UB"},"form":{"text":"ward"},
  "position":{"longitude":106.9177,"latitude":47.9184,"altitude":1350},
  "managingOrganization":{"reference":"Organization/h2"},"partOf":{"reference":"Location/bld-1"},
  "characteristic":[{"text":"wheelchair"}],
  "hoursOfOperation":[{"daysOfWeek":["mon","tue"],"allDay":false,"availableTime":{"startTime":"08:00","endTime":"17:00:00"},
    "notAvailable":[{"startTime":"12:00","endTime":"13:00"}],"availabilityExceptions":"public holidays"}],
  "virtualService":[],"endpoint":[{"reference":"Endpoint/1"}],"location":{"reference":"Location/x"},
  "period":{"start":"2024"}})";

// Expected output for kLocation. The id, status, location and period are absent because toJson
// leaves them out. Parts are filled up with nulls: the address came with two keys and is written
// with nine. The altitude is expected as 1350, unlike a service's price, which turns into a real.
constexpr const char* kLocationWritten = R"({
  "operationalStatus":{"coding":[{"system":null,"code":"O","display":"Occupied"}],"text":null},"name":"Ward 3",
  "alias":["W3","Third ward"],"description":"Cardiology ward","mode":"instance","type":[{"coding":[],"text":"HOSP"}],
  "contact":[{"purpose":[{"coding":[],"text":"ADMIN"}],"contactPoint":{"system":"phone","value":"7011 2233","use":"work",
    "rank":1,"period":"2024-2026"},"organization":{"reference":"Organization/h2","display":null},
    "individual":{"reference":null,"display":"Head nurse"}}],
  "address":{"use":null,"city":"UB","line":null,"district":null,"state":null,"country":null,"postalCode":null,
    "text":"UB, 12 Peace Ave","period":null},
  "form":{"coding":[],"text":"ward"},"position":{"longitude":106.9177,"latitude":47.9184,"altitude":1350},
  "managingOrganization":{"reference":"Organization/h2","display":null},"partOf":{"reference":"Location/bld-1","display":null},
  "characteristic":[{"coding":[],"text":"wheelchair"}],
  "hoursOfOperation":[{"daysOfWeek":["mon","tue"],"allDay":false,"availableTime":{"startTime":"08:00","endTime":"17:00:00"},
    "notAvailable":[{"startTime":"12:00","endTime":"13:00"}],"availabilityExceptions":"public holidays"}],
  "virtualService":[],"endpoint":[{"reference":"Endpoint/1","display":null}],"resourceType":"Location"})";

// Service input in which "status" and "active" both occur: the first is a base field that is read
// but not written, the second is the service's own flag and is written. The availability sends
// null for both availableTime and notAvailable, which end up differently because one is an object
// and the other a list.
constexpr const char* kService = R"({
  "_id":"svc-1","status":"active","identifier":[{"value":"S-1"}],"resourceType":"HealthcareService","active":true,
  "providedBy":{"reference":"Organization/h2","display":"Hospital 2"},"name":"Cardiology consultation",
  "comment":"first visit","extraDetails":"bring results","specialty":[{"coding":[{"code":"CARD","display":"Cardiology"}]}],
  "location":[{"reference":"Location/loc-1"}],"offeredIn":[],"category":[{"text":"consult"}],"type":[{"text":"outpatient"}],
  "contact":[{"contactPoint":{"value":"7011 2233"}}],"coverageArea":[{"display":"UB"}],
  "serviceProvisionCode":[{"text":"cost"}],"eligibility":[{"code":{"text":"adult"},"comment":"18+"}],"program":[],
  "characteristic":[],"communication":[{"text":"mn"}],"referralMethod":[{"text":"phone"}],"appointmentRequired":true,
  "availability":[{"daysOfWeek":["mon"],"allDay":true,"availableTime":null,"notAvailable":null}],"endpoint":[],
  "code":"SVC-10","baseType":"CONSULTATION","price":12500,"isVat":true,"emd":false,"productType":"SERVICE"})";

// Expected output for kService. The price 12500 is written as 12500.0, the null availableTime
// stays null and the null notAvailable becomes []. The contact point was sent with a value alone,
// so its four other keys appear as null.
constexpr const char* kServiceWritten = R"({"active":true,
  "providedBy":{"reference":"Organization/h2","display":"Hospital 2"},"name":"Cardiology consultation",
  "comment":"first visit","extraDetails":"bring results",
  "specialty":[{"coding":[{"system":null,"code":"CARD","display":"Cardiology"}],"text":null}],
  "location":[{"reference":"Location/loc-1","display":null}],"offeredIn":[],"category":[{"coding":[],"text":"consult"}],
  "type":[{"coding":[],"text":"outpatient"}],
  "contact":[{"purpose":[],"contactPoint":{"system":null,"value":"7011 2233","use":null,"rank":null,"period":null},
    "organization":null,"individual":null}],
  "coverageArea":[{"reference":null,"display":"UB"}],"serviceProvisionCode":[{"coding":[],"text":"cost"}],
  "eligibility":[{"code":{"coding":[],"text":"adult"},"comment":"18+"}],"program":[],"characteristic":[],
  "communication":[{"coding":[],"text":"mn"}],"referralMethod":[{"coding":[],"text":"phone"}],"appointmentRequired":true,
  "availability":[{"daysOfWeek":["mon"],"allDay":true,"availableTime":null,"notAvailable":[],"availabilityExceptions":null}],
  "endpoint":[],"code":"SVC-10","baseType":"CONSULTATION","price":12500.0,"isVat":true,"emd":false,
  "productType":"SERVICE","resourceType":"HealthcareService"})";

// Base keys and "class_" read, not written; empty lists written as lists; dates in their zone.
TEST(FhirEncounterRecords, ResourcesReadAndWriteBackKeyForKey) {
    // Pins the local zone while the test runs, so the result does not depend on the machine.
    // Ulaanbaatar is eight hours ahead of UTC, so a UTC time wrongly moved to local time would
    // show: 10:00Z would turn into 18:00.
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    // A row gives a name, the function that reads and writes the record, the input and the output
    // expected from it. After the three full fixtures come nearly empty records, where single
    // values and objects must appear as null and lists as []. The service has no fully empty row
    // because its price is required; its row sends the text "0", which is written as the number
    // 0.0.
    test::expectRoundTrips({
        {"encounter", &roundTrip<FhirEncounter>, kEncounter, kEncounterWritten},
        {"location", &roundTrip<FhirLocation>, kLocation, kLocationWritten},
        {"health-care service", &roundTrip<FhirHealthCareService>, kService, kServiceWritten},
        {"encounter, empty", &roundTrip<FhirEncounter>, R"({"class_":null})",
         R"({"statusHistory":[],"classHistory":[],"type":[],"serviceType":[],"subject":null,"subjectStatus":null,
           "episodeOfCare":[],"basedOn":[],"careTeam":[],"partOf":null,"serviceProvider":null,"participant":[],
           "appointment":[],"virtualService":[],"actualPeriod":null,"plannedStartDate":null,"plannedEndDate":null,
           "length":null,"reason":[],"diagnosis":[],"account":[],"dietPreference":[],"specialArrangement":[],
           "specialCourtesy":[],"admission":null,"location":[],"resourceType":null})"},
        {"location, empty", &roundTrip<FhirLocation>, "{}",
         R"({"operationalStatus":null,"name":null,"alias":[],"description":null,"mode":null,"type":[],"contact":[],
           "address":null,"form":null,"position":null,"managingOrganization":null,"partOf":null,"characteristic":[],
           "hoursOfOperation":[],"virtualService":[],"endpoint":[],"resourceType":null})"},
        {"health-care service, price alone", &roundTrip<FhirHealthCareService>, R"({"price":"0"})",
         R"({"active":null,"providedBy":null,"name":null,"comment":null,"extraDetails":null,"specialty":[],"location":[],
           "offeredIn":[],"category":[],"type":[],"contact":[],"coverageArea":[],"serviceProvisionCode":[],"eligibility":[],
           "program":[],"characteristic":[],"communication":[],"referralMethod":[],"appointmentRequired":null,
           "availability":[],"endpoint":[],"code":null,"baseType":null,"price":0.0,"isVat":null,"emd":null,
           "productType":null,"resourceType":null})"},
    });
    // These counts look at the expected texts, not at the records. They fix how many top-level
    // keys a written record has, resourceType included, so a key added to or dropped from a
    // fixture has to be counted here as well.
    EXPECT_EQ(Json::parse(kEncounterWritten).size(), 27u);
    // The location entry inside kEncounterWritten has the same 17 keys, because it is written by
    // the same type.
    EXPECT_EQ(Json::parse(kLocationWritten).size(), 17u);
    EXPECT_EQ(Json::parse(kServiceWritten).size(), 28u);
}

// The parts are read alone here, outside the records that hold them, so a change to one part can
// be checked without touching the large fixtures.
TEST(FhirEncounterRecords, PartsReadAndWriteBackKeyForKey) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    // Number fields take whole and decimal values alike: a length of 30 or 1.5, a rank of 1.5, a
    // latitude of 47. Opening times are kept as text with no check of the clock, so "8 o'clock"
    // and "25:99" pass. A participant's end given as a date alone becomes midnight with no zone
    // mark. The contact point's period stays the text it was, where the participant's period is an
    // object with start and end.
    test::expectRoundTrips({
        {"length, integer value", &roundTrip<FhirLength>, R"({"value":30,"unit":"min"})",
         R"({"value":30,"comparator":null,"unit":"min","system":null,"code":null})"},
        {"length, decimal value", &roundTrip<FhirLength>, R"({"value":1.5,"comparator":">=","system":"ucum","code":"h"})",
         R"({"value":1.5,"comparator":">=","unit":null,"system":"ucum","code":"h"})"},
        {"contact point, text period", &roundTrip<FhirContactPoint>, R"({"period":"2024","value":"1","rank":1.5})",
         R"({"system":null,"value":"1","use":null,"rank":1.5,"period":"2024"})"},
        {"availability, texts as sent", &roundTrip<FhirAvailability>,
         R"({"availableTime":{"startTime":"8 o'clock","endTime":"25:99"},"daysOfWeek":[]})",
         R"({"daysOfWeek":[],"allDay":null,"availableTime":{"startTime":"8 o'clock","endTime":"25:99"},"notAvailable":[],"availabilityExceptions":null})"},
        {"participant", &roundTrip<FhirParticipant>, R"({"period":{"end":"2024-03-05"},"required":false})",
         R"({"type":[],"period":{"start":null,"end":"2024-03-05T00:00:00.000"},"actor":null,"required":false,"status":null})"},
        {"admission, empty", &roundTrip<FhirAdmission>, "{}",
         R"({"preAdmissionIdentifier":null,"origin":null,"admitSource":null,"reAdmission":null,"destination":null,"dischargeDisposition":null})"},
        {"position", &roundTrip<Position>, R"({"latitude":47,"longitude":-106.5})",
         R"({"longitude":-106.5,"latitude":47,"altitude":null})"},
        {"eligibility", &roundTrip<Eligibility>, R"({"comment":"c"})", R"({"code":null,"comment":"c"})"},
        {"contact, empty", &roundTrip<FhirContact>, "{}",
         R"({"purpose":[],"contactPoint":null,"organization":null,"individual":null})"},
        {"diagnosis, empty", &roundTrip<FhirDiagnosis>, "{}", R"({"condition":[],"use":[]})"},
        {"reason, empty", &roundTrip<FhirReason>, R"({"use":null})", R"({"use":[],"value":[]})"},
    });
}

// A round trip cannot show fields that are read but not written, such as the id, the status and
// the place of a location entry. This test therefore looks into the records themselves.
TEST(FhirEncounterRecords, BaseFieldsAndTheLocationEntryAreHeld) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    const auto encounter = FhirEncounter::fromJson(Json::parse(kEncounter));
    // The fixture has "enc-1" under "_id" and "other" under "id", so this holds only while "_id"
    // is preferred.
    EXPECT_EQ(encounter.id, "enc-1");
    EXPECT_EQ(encounter.status, "finished");
    // ASSERT ends the test when the length is wrong, because the next line indexes into the list.
    ASSERT_EQ(encounter.identifier.size(), 1u);
    EXPECT_EQ(encounter.identifier[0].value, "E-1");
    ASSERT_EQ(encounter.location.size(), 1u);
    // An entry of the encounter's location list is itself a FhirLocation, and its own location
    // field refers to the place. That is why the name occurs twice on the way to
    // "Location/ward-3": encounter.location[0].location->reference.
    const FhirLocation& place = encounter.location[0];
    ASSERT_TRUE(place.location);
    EXPECT_EQ(place.location->reference, "Location/ward-3");
    EXPECT_EQ(place.location->display, "Ward 3");
    EXPECT_EQ(place.status, "active");
    ASSERT_TRUE(encounter.plannedStartDate);
    // The text "2024-03-05T10:00Z" has no seconds and still reads. It stays in UTC with hour 10;
    // moved to the pinned local zone, the hour would be 18.
    EXPECT_TRUE(encounter.plannedStartDate->isUtc());
    EXPECT_EQ(encounter.plannedStartDate->hour(), 10);
    // The value is held as a JSON number, not as a double, so it keeps the kind the parser gave
    // it: 30 has no sign and no fraction and is therefore unsigned. A reader that went through a
    // double would lose this, and the length would be written as 30.0.
    EXPECT_EQ(encounter.length->value->type(), Json::value_t::number_unsigned);

    const auto location = FhirLocation::fromJson(Json::parse(kLocation));
    // This fixture has no "_id", so the id comes from "id". The service below has only "_id", so
    // between them the three records cover both keys alone and together.
    EXPECT_EQ(location.id, "loc-1");
    EXPECT_EQ(location.location->reference, "Location/x");
    const auto service = FhirHealthCareService::fromJson(Json::parse(kService));
    EXPECT_EQ(service.id, "svc-1");
    EXPECT_EQ(service.status, "active");
    // The price is held as Money; the real number 12500.0 exists only in the written form.
    EXPECT_EQ(service.price, Money::whole(12500));
}

// The price: the text form of any value parsed as a decimal, required, written as a real.
TEST(FhirEncounterRecords, PriceIsARequiredDecimal) {
    // One row per price. A row with a written text must read and is compared with the output; the
    // other rows must throw, and only for those do actual and expected matter.
    struct Case {
        const char* name;
        const char* json;
        const char* written;  // nullptr: the service does not read
        // The price as the error reports it: "nothing" for a missing or null key, otherwise the
        // JSON text of the value, with its quotes if it is text. The wrong-kind errors in the next
        // test name the kind instead, such as "text" or "integer".
        const char* actual = "";
        // The same for all failing rows, so none of them sets it.
        const char* expected = "decimal number";
    };
    // The rows mark the limits of what reads as a price. 1.25e3 is 1.25 times 1000 and is written
    // as 1250.0. Blanks around a text are ignored and a trailing zero is dropped, so "  12500.50 "
    // gives 12500.5, but a word after the number makes it unreadable. A negative price reads.
    // 0.125 keeps its three decimals while 0.30000000000000004 gives 0.3, so digits are dropped
    // only somewhere past the third decimal.
    const Case cases[] = {
        {"whole", R"({"price":12500})", "12500.0"},
        {"real", R"({"price":12500.5})", "12500.5"},
        {"real with an exponent", R"({"price":1.25e3})", "1250.0"},
        {"negative", R"({"price":-0.1})", "-0.1"},
        {"numeric text", R"({"price":"12500"})", "12500.0"},
        {"numeric text with blanks", R"({"price":"  12500.50 "})", "12500.5"},
        {"missing", "{}", nullptr, "nothing"},
        {"null", R"({"price":null})", nullptr, "nothing"},
        {"boolean", R"({"price":true})", nullptr, "true"},
        {"word", R"({"price":"free"})", nullptr, R"("free")"},
        {"empty text", R"({"price":""})", nullptr, R"("")"},
        {"digits and a word", R"({"price":"12500 MNT"})", nullptr, R"("12500 MNT")"},
        {"an object", R"({"price":{"value":1}})", nullptr, R"({"value":1})"},
        {"more decimals than the currency has", R"({"price":0.125})", "0.125"},
        {"float noise", R"({"price":0.30000000000000004})", "0.3"},
    };
    for (const auto& c : cases) {
        const Json json = Json::parse(c.json);
        if (c.written) {
            const Json written = FhirHealthCareService::fromJson(json).toJson();
            // The kind is checked as well as the digits: a price written as text or as an integer
            // fails here.
            EXPECT_TRUE(written["price"].is_number_float()) << c.name;
            EXPECT_EQ(written["price"].dump(), c.written) << c.name;
            continue;
        }
        // A try block stands here instead of EXPECT_THROW because the four parts of the error are
        // compared one by one.
        try {
            (void)FhirHealthCareService::fromJson(json);
            // Reached only when the read did not throw; without it, a bad price that reads would
            // go unnoticed. ADD_FAILURE does not end the test, so the remaining rows still run.
            ADD_FAILURE() << c.name << ": read";
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.record(), "FhirHealthCareService") << c.name;
            EXPECT_EQ(e.key(), "price") << c.name;
            EXPECT_EQ(e.expected(), c.expected) << c.name;
            EXPECT_EQ(e.actual(), c.actual) << c.name;
        }
    }
    // Numeric text gives the same Money as the JSON number in kService, so the price does not show
    // in which form it was sent.
    EXPECT_EQ(FhirHealthCareService::fromJson(Json::parse(R"({"price":"12500"})")).price, Money::whole(12500));
}

// The error names the record the read began with, not the part that failed: a bad flag inside a
// participant is reported for FhirEncounter, with the way down to it in the key. Only a part that
// is read alone, such as the FhirContactPoint near the end, is reported under its own name.
TEST(FhirEncounterRecords, WrongKindsFailWithTheirKeyPath) {
    // Indexes in a path count from zero: in the diagnosis row the first condition, {}, reads and
    // the second holds the bad display, hence condition[1]. Fields that are not written, such as
    // meta, class_ and a location's period, are checked all the same. A contact point's period may
    // be text or an object, so the rows that fail there have a list, or an object with a number as
    // its start. The service rows with other faults carry a price, because a missing one is an
    // error of its own.
    test::expectReadErrors({
        {"class_ as a list", &roundTrip<FhirEncounter>, R"({"class_":[{"text":"AMB"}]})", "FhirEncounter", "class_",
         "object", "list"},
        {"class_ coding display", &roundTrip<FhirEncounter>, R"({"class_":{"coding":[{"display":1}]}})",
         "FhirEncounter", "class_.coding[0].display", "text", "integer"},
        {"planned start as number", &roundTrip<FhirEncounter>, R"({"plannedStartDate":20240305})", "FhirEncounter",
         "plannedStartDate", "date-time text", "integer"},
        {"length value as text", &roundTrip<FhirEncounter>, R"({"length":{"value":"30"}})", "FhirEncounter",
         "length.value", "number", "text"},
        {"participant not an object", &roundTrip<FhirEncounter>, R"({"participant":["Practitioner/1"]})",
         "FhirEncounter", "participant[0]", "object", "text"},
        {"participant required as text", &roundTrip<FhirEncounter>, R"({"participant":[{"required":"yes"}]})",
         "FhirEncounter", "participant[0].required", "boolean", "text"},
        {"pre-admission value", &roundTrip<FhirEncounter>, R"({"admission":{"preAdmissionIdentifier":{"value":7}}})",
         "FhirEncounter", "admission.preAdmissionIdentifier.value", "text", "integer"},
        {"deep codeable reference", &roundTrip<FhirEncounter>,
         R"({"diagnosis":[{"condition":[{},{"reference":{"display":false}}]}]})", "FhirEncounter",
         "diagnosis[0].condition[1].reference.display", "text", "boolean"},
        {"location entry period", &roundTrip<FhirEncounter>, R"({"location":[{"period":{"start":5}}]})",
         "FhirEncounter", "location[0].period.start", "date-time text", "integer"},
        {"location entry place as text", &roundTrip<FhirEncounter>, R"({"location":[{"location":"Location/1"}]})",
         "FhirEncounter", "location[0].location", "object", "text"},
        {"status history as object", &roundTrip<FhirEncounter>, R"({"statusHistory":{"text":"x"}})", "FhirEncounter",
         "statusHistory", "list", "object"},
        {"encounter meta", &roundTrip<FhirEncounter>, R"({"meta":"m"})", "FhirEncounter", "meta", "object", "text"},
        {"location period as text", &roundTrip<FhirLocation>, R"({"period":"2024"})", "FhirLocation", "period",
         "object", "text"},
        {"contact point period start as number", &roundTrip<FhirLocation>,
         R"({"contact":[{"contactPoint":{"period":{"start":20240101}}}]})", "FhirLocation",
         "contact[0].contactPoint.period.start", "date-time text", "integer"},
        {"contact point as list", &roundTrip<FhirLocation>, R"({"contact":[{"contactPoint":[{"value":"1"}]}]})",
         "FhirLocation", "contact[0].contactPoint", "object", "list"},
        {"available time as list", &roundTrip<FhirLocation>,
         R"({"hoursOfOperation":[{"availableTime":[{"startTime":"08:00"}]}]})", "FhirLocation",
         "hoursOfOperation[0].availableTime", "object", "list"},
        {"day of week not text", &roundTrip<FhirLocation>, R"({"hoursOfOperation":[{"daysOfWeek":[1]}]})",
         "FhirLocation", "hoursOfOperation[0].daysOfWeek[0]", "text", "integer"},
        {"start time as number", &roundTrip<FhirLocation>,
         R"({"hoursOfOperation":[{"notAvailable":[{"startTime":800}]}]})", "FhirLocation",
         "hoursOfOperation[0].notAvailable[0].startTime", "text", "integer"},
        {"latitude as text", &roundTrip<FhirLocation>, R"({"position":{"latitude":"47.9"}})", "FhirLocation",
         "position.latitude", "number", "text"},
        {"alias not text", &roundTrip<FhirLocation>, R"({"alias":["W3",3]})", "FhirLocation", "alias[1]", "text",
         "integer"},
        {"location status", &roundTrip<FhirLocation>, R"({"status":true})", "FhirLocation", "status", "text",
         "boolean"},
        {"service availability time as list", &roundTrip<FhirHealthCareService>,
         R"({"price":1,"availability":[{"availableTime":[]}]})", "FhirHealthCareService",
         "availability[0].availableTime", "object", "list"},
        {"service eligibility code", &roundTrip<FhirHealthCareService>,
         R"({"price":1,"eligibility":[{"code":"adult"}]})", "FhirHealthCareService", "eligibility[0].code", "object",
         "text"},
        {"service flag as text", &roundTrip<FhirHealthCareService>, R"({"price":1,"isVat":"true"})",
         "FhirHealthCareService", "isVat", "boolean", "text"},
        {"a contact point alone", &roundTrip<FhirContactPoint>, R"({"period":["2024"]})", "FhirContactPoint", "period",
         "text", "list"},
        {"an availability alone", &roundTrip<FhirAvailability>, R"({"allDay":"yes"})", "FhirAvailability", "allDay",
         "boolean", "text"},
    });
}

// An encounter read as one row of a reply list goes through the same reader.
TEST(FhirEncounterRecords, ReplyListsReadAsTrees) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    // Brackets around the fixture make a list of one row, and the list is given as text, so
    // parsing is part of what is tested.
    const auto list = readRecordList<FhirEncounter>(std::string("[") + kEncounter + "]");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].toJson(), Json::parse(kEncounterWritten));
    // One bad row fails the whole list: {"price":1} is a complete service, but the second row has
    // no price, and the error is thrown instead of the row being left out.
    EXPECT_THROW((void)readRecordList<FhirHealthCareService>(R"([{"price":1},{"name":"no price"}])"), RecordReadError);
}

} // namespace fhir_encounter_test
