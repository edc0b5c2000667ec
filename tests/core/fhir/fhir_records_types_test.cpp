// The FHIR data types and the patient and practitioner resources: fixtures read and written back
// key for key, the base keys, type errors with their key paths, and the patient's getters.
#include <gtest/gtest.h>

#include "core/base/schema.h"
#include "core/fhir/fhir_people.h"
#include "core/fhir/fhir_types.h"
#include "support/record_round_trip.h"
#include "support/time_zone.h"

using namespace his;

namespace fhir_records_test {

using test::roundTrip;

// Every data type, absent or null lists written empty, unnamed keys dropped.
TEST(FhirRecords, TypesReadAndWriteBackKeyForKey) {
    // The fixtures mix three forms of time, so the zone is fixed instead of taken from the
    // machine. Text with an offset or Z is written back in UTC: "2020-01-01T08:00:00+08:00"
    // becomes "2020-01-01T00:00:00.000Z". A plain date gains midnight but no Z: "2024-03-05"
    // becomes "2024-03-05T00:00:00.000". The guard object has to stay in scope until the table
    // below has run.
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    // Each row holds a label, the roundTrip instance for one type, the text to read and the text
    // expected back. Some results are easy to break. A partial date such as "2024-03" and an empty
    // date read as null instead of failing. A rank keeps its number kind, 1 or 1.5. The period of
    // FhirBaseTelecom is plain text, while that of FhirBaseIdentifier is an object with start and
    // end. Value reads an object but writes {}, so an extension's value loses its content yet
    // still differs from a missing one, which is written as null.
    test::expectRoundTrips({
        {"coding", &roundTrip<FhirCoding>, R"({"display":"D","code":"c","system":"s","version":"1"})",
         R"({"system":"s","code":"c","display":"D"})"},
        {"coding, empty", &roundTrip<FhirCoding>, "{}", R"({"system":null,"code":null,"display":null})"},
        {"concept without coding", &roundTrip<FhirCode>, "{}", R"({"coding":[],"text":null})"},
        {"concept, null coding", &roundTrip<FhirCode>, R"({"coding":null,"text":"t"})", R"({"coding":[],"text":"t"})"},
        {"concept", &roundTrip<FhirCode>, R"({"coding":[{"code":"a"},{"display":"B"}],"text":"t"})",
         R"({"coding":[{"system":null,"code":"a","display":null},{"system":null,"code":null,"display":"B"}],"text":"t"})"},
        {"reference", &roundTrip<FhirReference>, R"({"display":"Dr","reference":"Practitioner/1","type":"x"})",
         R"({"reference":"Practitioner/1","display":"Dr"})"},
        {"period", &roundTrip<FhirPeriod>, R"({"start":"2024-03-05T10:00:00Z","end":"2024-03-05"})",
         R"({"start":"2024-03-05T10:00:00.000Z","end":"2024-03-05T00:00:00.000"})"},
        {"period, partial and empty dates", &roundTrip<FhirPeriod>, R"({"start":"2024-03","end":""})",
         R"({"start":null,"end":null})"},
        {"identifier, integer rank", &roundTrip<FhirBaseIdentifier>,
         R"({"rank":1,"period":{"start":"2020-01-01T08:00:00+08:00"},"use":"official","value":"v","system":"s"})",
         R"({"system":"s","value":"v","use":"official","period":{"start":"2020-01-01T00:00:00.000Z","end":null},"rank":1})"},
        {"identifier, decimal rank", &roundTrip<FhirBaseIdentifier>, R"({"rank":1.5})",
         R"({"system":null,"value":null,"use":null,"period":null,"rank":1.5})"},
        {"address, one line text", &roundTrip<FhirAddress>,
         R"({"use":"home","city":"UB","line":"12 Peace Ave","district":"SB","state":"S","country":"MN","postalCode":"14200","text":"UB, 12 Peace Ave","period":{"end":"2030-01-01"},"type":"both"})",
         R"({"use":"home","city":"UB","line":"12 Peace Ave","district":"SB","state":"S","country":"MN","postalCode":"14200","text":"UB, 12 Peace Ave","period":{"start":null,"end":"2030-01-01T00:00:00.000"}})"},
        {"name, single prefix and suffix", &roundTrip<FhirBaseName>,
         R"({"use":"official","family":"Dorj","given":["Bat","Erdene"],"text":"Bat Dorj","prefix":"Dr","suffix":"PhD"})",
         R"({"use":"official","family":"Dorj","given":["Bat","Erdene"],"text":"Bat Dorj","prefix":"Dr","suffix":"PhD","period":null})"},
        {"name without given", &roundTrip<FhirBaseName>, R"({"given":null})",
         R"({"use":null,"family":null,"given":[],"text":null,"prefix":null,"suffix":null,"period":null})"},
        {"telecom, text period", &roundTrip<FhirBaseTelecom>,
         R"({"system":"phone","value":"99112233","use":"mobile","rank":2,"period":"2024"})",
         R"({"system":"phone","value":"99112233","use":"mobile","rank":2,"period":"2024"})"},
        {"attachment without creation", &roundTrip<FhirAttachment>,
         R"({"contentType":"image/png","language":"mn","data":"iVBORw0K","url":"http://x/a.png","size":1024,"hash":"h","title":"t"})",
         R"({"contentType":"image/png","language":"mn","data":"iVBORw0K","url":"http://x/a.png","size":1024,"hash":"h","title":"t","creation":null})"},
        {"attachment with creation", &roundTrip<FhirAttachment>, R"({"creation":"2024-03-05T10:30:15.250+08:00"})",
         R"({"contentType":null,"language":null,"data":null,"url":null,"size":null,"hash":null,"title":null,"creation":"2024-03-05T02:30:15.250Z"})"},
        {"codeable reference", &roundTrip<FhirCodableReference>,
         R"({"concept":{"text":"c"},"reference":{"reference":"Condition/1"}})",
         R"({"reference":{"reference":"Condition/1","display":null},"concept":{"coding":[],"text":"c"}})"},
        {"meta, lists empty", &roundTrip<FhirBaseMeta>, R"({"versionId":"3"})",
         R"({"profile":[],"security":[],"tag":[]})"},
        {"meta", &roundTrip<FhirBaseMeta>, R"({"tag":[{"code":"t"}],"profile":["p1","p2"]})",
         R"({"profile":["p1","p2"],"security":[],"tag":[{"system":null,"code":"t","display":null}]})"},
        {"narrative", &roundTrip<FhirBaseText>, R"({"div":"<div/>","status":"generated"})",
         R"({"status":"generated","div":"<div/>"})"},
        {"extension with a value", &roundTrip<Contained>, R"({"url":"u","value":{"valueString":"x","n":[1]}})",
         R"({"url":"u","value":{}})"},
        {"extension without a value", &roundTrip<Contained>, R"({"url":"u"})", R"({"url":"u","value":null})"},
        {"value", &roundTrip<Value>, R"({"valueString":"x"})", "{}"},
        {"patient contact, telecom as identifiers", &roundTrip<FhirContactPatient>,
         R"({"gender":"female","telecom":[{"value":"1","period":{"start":"2024-03-05"},"system":"phone","rank":1,"use":"home"}],"name":{"given":["A"]},"relationship":[{"text":"mother"}],"address":{"text":"Darkhan"},"organization":{"display":"O"},"period":{}})",
         R"({"relationship":[{"coding":[],"text":"mother"}],"name":{"use":null,"family":null,"given":["A"],"text":null,"prefix":null,"suffix":null,"period":null},"telecom":[{"system":"phone","value":"1","use":"home","period":{"start":"2024-03-05T00:00:00.000","end":null},"rank":1}],"address":{"use":null,"city":null,"line":null,"district":null,"state":null,"country":null,"postalCode":null,"text":"Darkhan","period":null},"gender":"female","organization":{"reference":null,"display":"O"},"period":{"start":null,"end":null}})"},
        {"patient contact, empty", &roundTrip<FhirContactPatient>, "{}",
         R"({"relationship":[],"name":null,"telecom":[],"address":null,"gender":null,"organization":null,"period":null})"},
    });
}

// This input fills the patient's fields and also carries traps. "_id" and "id" disagree, so the
// wrong choice shows. "meta" is text, which a practitioner would reject. "deceasedDateTime" is the
// partial date "2024", expected to come back as null. "multipleBirthInteger" is 2.0 and must not
// turn into 2. Three tests share the text, the list test by wrapping it in brackets, so it must
// stay one complete JSON object and a change here reaches all of them.
constexpr const char* kPatient = R"({
  "_id":"pat-1","id":"other","resourceType":"Patient","active":true,"gender":"female","birthDate":"1990-01-02",
  "name":[{"family":"Dorj","given":["Bold"]}],"telecom":[{"value":"0"}],"identifier":[{"value":"ignored"}],
  "meta":"not checked on a patient",
  "address":[{"text":"UB","line":"12 Peace Ave"}],
  "photo":[{"contentType":"image/png","size":2048}],
  "communication":[{"coding":[{"code":"mn","display":"Mongolian"}]}],
  "code":"P-1","nationalityId":"УБ90010212","civilId":"C1",
  "contact":[{"name":{"given":["Saraa","Bold"]},"telecom":[{"value":"1"},{"value":"2"}]}],
  "managingOrganization":{"reference":"Organization/1"},"generalPractitioner":[{"reference":"Practitioner/2"}],
  "deceasedBoolean":false,"deceasedDateTime":"2024","maritalStatus":{"text":"M"},"causeOfDeath":null,
  "patientClass":"A","ethnicity":"Khalkh","degree":"BSc","occupation":"teacher","work":"School 1","job":"head",
  "numberOfFamilies":4,"isHur":true,"isConsent":false,"ehrId":"ehr-1","isEmergency":false,"isForeign":false,
  "verified":true,"fetchDateXyp":"2024-03-05T10:00:00+08:00","consentPdf":"files/c.pdf","bloodGroup":"O+",
  "status":"ACTIVE","multipleBirthBoolean":false,"multipleBirthInteger":2.0})";

// The output expected for kPatient. The id, "meta" and "identifier" are absent because the patient
// does not write them. The fetch date moves from 10:00 at +08:00 to 02:00 in UTC, while the plain
// birth date only gains midnight. The two telecom lists differ in form: the patient's own entries
// put rank before period, while a contact's entries follow the identifier's layout with period
// before rank.
constexpr const char* kPatientWritten = R"({"active":true,
  "name":[{"use":null,"family":"Dorj","given":["Bold"],"text":null,"prefix":null,"suffix":null,"period":null}],
  "telecom":[{"system":null,"value":"0","use":null,"rank":null,"period":null}],"gender":"female","birthDate":"1990-01-02T00:00:00.000",
  "address":[{"use":null,"city":null,"line":"12 Peace Ave","district":null,"state":null,"country":null,"postalCode":null,"text":"UB","period":null}],
  "photo":[{"contentType":"image/png","language":null,"data":null,"url":null,"size":2048,"hash":null,"title":null,"creation":null}],
  "communication":[{"coding":[{"system":null,"code":"mn","display":"Mongolian"}],"text":null}],
  "code":"P-1","nationalityId":"УБ90010212","civilId":"C1",
  "contact":[{"relationship":[],"name":{"use":null,"family":null,"given":["Saraa","Bold"],"text":null,"prefix":null,"suffix":null,"period":null},
    "telecom":[{"system":null,"value":"1","use":null,"period":null,"rank":null},{"system":null,"value":"2","use":null,"period":null,"rank":null}],
    "address":null,"gender":null,"organization":null,"period":null}],
  "managingOrganization":{"reference":"Organization/1","display":null},"generalPractitioner":[{"reference":"Practitioner/2","display":null}],
  "deceasedBoolean":false,"deceasedDateTime":null,"maritalStatus":{"coding":[],"text":"M"},"causeOfDeath":null,
  "patientClass":"A","ethnicity":"Khalkh","degree":"BSc","occupation":"teacher","work":"School 1","job":"head",
  "numberOfFamilies":4,"isHur":true,"isConsent":false,"ehrId":"ehr-1","isEmergency":false,"isForeign":false,
  "verified":true,"fetchDateXyp":"2024-03-05T02:00:00.000Z","consentPdf":"files/c.pdf","bloodGroup":"O+",
  "status":"ACTIVE","multipleBirthBoolean":false,"multipleBirthInteger":2.0,"resourceType":"Patient"})";

// The input for the practitioner, whose base keys are checked where a patient's "meta" is not.
// "_id" is present but null, so the id has to come from "id". "modifierExtension" and
// "communication" are null lists and must read without an error. The telecom period is the bare
// text "2024", which is kept as text and not parsed as a date.
constexpr const char* kPractitioner = R"({
  "status":"ACTIVE","resourceType":"Practitioner","_id":null,"id":"pr-4",
  "meta":{"profile":["p"],"tag":[{"code":"t"}]},"implicitRules":"r","language":"mn",
  "text":{"status":"generated","div":"<div/>"},"contained":[{"url":"u","value":{"a":1}}],"extension":[],
  "modifierExtension":null,"external":true,"externalCompanyInfo":"c",
  "identifier":[{"system":"s","value":"v"}],"active":true,"code":"D-1","nationalityId":"N","civilId":"C",
  "gender":"male","birthDate":"1980-05-06T00:00:00Z","name":[{"family":"Dorj","given":["Bat"]}],
  "telecom":[{"value":"99","period":"2024"}],"address":[],"keycloakId":"kc-1","foreign":false,
  "communication":null,"role":[{"text":"DOCTOR"}],"specialty":[{"coding":[{"display":"Cardiology"}]}]})";

// Unlike the patient, a practitioner writes its id and its identifier list. The base keys from
// "meta" to "externalCompanyInfo" are gone, and so is "status", which a patient does write. The
// birth date was given with a Z and therefore stays in UTC, in contrast to the plain date of the
// patient.
constexpr const char* kPractitionerWritten = R"({"id":"pr-4","active":true,"code":"D-1","nationalityId":"N",
  "civilId":"C","gender":"male","birthDate":"1980-05-06T00:00:00.000Z",
  "identifier":[{"system":"s","value":"v","use":null,"period":null,"rank":null}],
  "name":[{"use":null,"family":"Dorj","given":["Bat"],"text":null,"prefix":null,"suffix":null,"period":null}],
  "telecom":[{"system":null,"value":"99","use":null,"rank":null,"period":"2024"}],"address":[],
  "resourceType":"Practitioner","keycloakId":"kc-1","foreign":false,"communication":[],
  "role":[{"coding":[],"text":"DOCTOR"}],"specialty":[{"coding":[{"system":null,"code":null,"display":"Cardiology"}],"text":null}]})";

// Base keys read but not written; "_id" over "id"; the patient's own FHIR name and telecom kept,
// its identifier ignored.
TEST(FhirRecords, ResourcesReadAndWriteBackKeyForKey) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    // The full rows show that values survive, and the empty rows pin down the defaults: an absent
    // single value is written as null and an absent list as []. The resource type is not filled in
    // from the class, so an empty patient writes null there and not "Patient". The practitioner
    // row passes a null identifier to show that null and absent lists end up the same.
    test::expectRoundTrips({
        {"patient", &roundTrip<FhirPatient>, kPatient, kPatientWritten},
        {"practitioner", &roundTrip<FhirPractitioner>, kPractitioner, kPractitionerWritten},
        {"patient, empty", &roundTrip<FhirPatient>, "{}",
         R"({"active":null,"name":[],"telecom":[],"gender":null,"birthDate":null,"address":[],"photo":[],"communication":[],"code":null,
           "nationalityId":null,"civilId":null,"contact":[],"managingOrganization":null,"generalPractitioner":[],
           "deceasedBoolean":null,"deceasedDateTime":null,"maritalStatus":null,"causeOfDeath":null,"patientClass":null,
           "ethnicity":null,"degree":null,"occupation":null,"work":null,"job":null,"numberOfFamilies":null,"isHur":null,
           "isConsent":null,"ehrId":null,"isEmergency":null,"isForeign":null,"verified":null,"fetchDateXyp":null,
           "consentPdf":null,"bloodGroup":null,"status":null,"multipleBirthBoolean":null,"multipleBirthInteger":null,
           "resourceType":null})"},
        {"practitioner, empty", &roundTrip<FhirPractitioner>, R"({"identifier":null})",
         R"({"id":null,"active":null,"code":null,"nationalityId":null,"civilId":null,"gender":null,"birthDate":null,
           "identifier":[],"name":[],"telecom":[],"address":[],"resourceType":null,"keycloakId":null,"foreign":null,
           "communication":[],"role":[],"specialty":[]})"},
    });
    // These two counts check the expected texts themselves, not the classes, and look at top-level
    // keys alone. When a field is added to what a record writes, the fixture, the row for the
    // empty record and the count all have to change together.
    EXPECT_EQ(Json::parse(kPatientWritten).size(), 38u);
    EXPECT_EQ(Json::parse(kPractitionerWritten).size(), 17u);
}

// A round trip cannot show every field, because some are read and then left out of the output,
// such as the patient's id and the practitioner's status. This test therefore looks at the records
// themselves.
TEST(FhirRecords, IdsAndBaseFieldsAreHeld) {
    struct Case {
        const char* json;
        // No value here means that neither key gave an id, which is not the same as an empty id.
        std::optional<std::string> id;
    };
    // "_id" is taken when it holds text, and "id" is the fallback both when "_id" is missing and
    // when it is null. So {"_id":null,"id":"b"} gives "b", while {"_id":"a","id":"b"} gives "a".
    // With neither key the id stays unset and reading still succeeds.
    const Case cases[] = {
        {R"({"_id":"a","id":"b"})", "a"},
        {R"({"_id":null,"id":"b"})", "b"},
        {R"({"id":"b"})", "b"},
        {R"({"_id":"a"})", "a"},
        {"{}", std::nullopt},
    };
    for (const auto& c : cases) {
        // Both resources run through the same table, since the rule for choosing the id must be
        // the same for each. The JSON is added to the message so that a failure names its case.
        EXPECT_EQ(FhirPatient::fromJson(Json::parse(c.json)).id, c.id) << c.json;
        EXPECT_EQ(FhirPractitioner::fromJson(Json::parse(c.json)).id, c.id) << c.json;
    }
    const auto practitioner = FhirPractitioner::fromJson(Json::parse(kPractitioner));
    EXPECT_EQ(practitioner.status, "ACTIVE");
    // An ASSERT is used here because the next line takes element 0, which must not happen on an
    // empty list.
    ASSERT_EQ(practitioner.identifier.size(), 1u);
    EXPECT_EQ(practitioner.identifier[0].value, "v");
    const auto patient = FhirPatient::fromJson(Json::parse(kPatient));
    // The record keeps the number as a JSON value instead of converting it. The parser stores 4 as
    // an unsigned integer and 2.0 as a floating-point number, and both kinds must survive for the
    // number to be written back in the form it was read. The arrow relies on the key being present
    // in kPatient, so removing it from the fixture would break this line.
    EXPECT_EQ(patient.numberOfFamilies->type(), Json::value_t::number_unsigned);
    EXPECT_EQ(patient.multipleBirthInteger->type(), Json::value_t::number_float);
}

TEST(FhirRecords, WrongKindsFailWithTheirKeyPath) {
    // Each row gives a label, the reader, the input, then the record name, key path, expected kind
    // and found kind of the error. The path starts at the record being read, joins nested keys
    // with dots and counts list elements from zero: in {"contact":[{"name":{"given":["A",2]}}]}
    // the number 2 is found at contact[0].name.given[1]. When the document itself has the wrong
    // kind the path is empty. A null list reads as empty elsewhere, but a null element inside a
    // text list is an error, as meta.profile[0] shows. The name reported is that of the outermost
    // record, even for a fault deep inside it.
    test::expectReadErrors({
        {"text as number", &roundTrip<FhirPatient>, R"({"gender":1})", "FhirPatient", "gender", "text", "integer"},
        {"id as number", &roundTrip<FhirPatient>, R"({"_id":7})", "FhirPatient", "_id", "text", "integer"},
        {"flag as text", &roundTrip<FhirPatient>, R"({"isHur":"true"})", "FhirPatient", "isHur", "boolean", "text"},
        {"number as text", &roundTrip<FhirPatient>, R"({"numberOfFamilies":"3"})", "FhirPatient", "numberOfFamilies",
         "number", "text"},
        {"date as number", &roundTrip<FhirPatient>, R"({"birthDate":19900102})", "FhirPatient", "birthDate",
         "date-time text", "integer"},
        {"list as object", &roundTrip<FhirPatient>, R"({"address":{"text":"UB"}})", "FhirPatient", "address", "list",
         "object"},
        {"object as text", &roundTrip<FhirPatient>, R"({"maritalStatus":"M"})", "FhirPatient", "maritalStatus",
         "object", "text"},
        {"list element not an object", &roundTrip<FhirPatient>, R"({"contact":[{},"x"]})", "FhirPatient", "contact[1]",
         "object", "text"},
        {"given name not text", &roundTrip<FhirPatient>, R"({"contact":[{"name":{"given":["A",2]}}]})", "FhirPatient",
         "contact[0].name.given[1]", "text", "integer"},
        {"contact telecom period as text", &roundTrip<FhirPatient>, R"({"contact":[{"telecom":[{"period":"2024"}]}]})",
         "FhirPatient", "contact[0].telecom[0].period", "object", "text"},
        {"deep date as number", &roundTrip<FhirPatient>,
         R"({"address":[{},{"period":{"start":"2024-01-01","end":false}}]})", "FhirPatient", "address[1].period.end",
         "date-time text", "boolean"},
        {"practitioner name as object", &roundTrip<FhirPractitioner>, R"({"name":{"family":"Dorj"}})",
         "FhirPractitioner", "name", "list", "object"},
        {"meta as text", &roundTrip<FhirPractitioner>, R"({"meta":"m"})", "FhirPractitioner", "meta", "object", "text"},
        {"meta tag code", &roundTrip<FhirPractitioner>, R"({"meta":{"tag":[{"code":5}]}})", "FhirPractitioner",
         "meta.tag[0].code", "text", "integer"},
        {"meta profile", &roundTrip<FhirPractitioner>, R"({"meta":{"profile":[null]}})", "FhirPractitioner",
         "meta.profile[0]", "text", "null"},
        {"narrative div", &roundTrip<FhirPractitioner>, R"({"text":{"div":[]}})", "FhirPractitioner", "text.div",
         "text", "list"},
        {"extension value", &roundTrip<FhirPractitioner>, R"({"extension":[{"value":"x"}]})", "FhirPractitioner",
         "extension[0].value", "object", "text"},
        {"contained entry", &roundTrip<FhirPractitioner>, R"({"contained":[1]})", "FhirPractitioner", "contained[0]",
         "object", "integer"},
        {"modifier extension", &roundTrip<FhirPractitioner>, R"({"modifierExtension":{}})", "FhirPractitioner",
         "modifierExtension", "list", "object"},
        {"language", &roundTrip<FhirPractitioner>, R"({"language":1})", "FhirPractitioner", "language", "text",
         "integer"},
        {"implicit rules", &roundTrip<FhirPractitioner>, R"({"implicitRules":true})", "FhirPractitioner",
         "implicitRules", "text", "boolean"},
        {"external", &roundTrip<FhirPractitioner>, R"({"external":"yes"})", "FhirPractitioner", "external", "boolean",
         "text"},
        {"external company", &roundTrip<FhirPractitioner>, R"({"externalCompanyInfo":{}})", "FhirPractitioner",
         "externalCompanyInfo", "text", "object"},
        {"base status", &roundTrip<FhirPractitioner>, R"({"status":0})", "FhirPractitioner", "status", "text",
         "integer"},
        {"base identifier period", &roundTrip<FhirPractitioner>, R"({"identifier":[{"period":{"start":5}}]})",
         "FhirPractitioner", "identifier[0].period.start", "date-time text", "integer"},
        {"identifier rank", &roundTrip<FhirPractitioner>, R"({"identifier":[{"rank":"1"}]})", "FhirPractitioner",
         "identifier[0].rank", "number", "text"},
        {"not an object", &roundTrip<FhirPractitioner>, "[]", "FhirPractitioner", "", "object", "list"},
        {"codeable reference", &roundTrip<FhirCodableReference>, R"({"concept":{"coding":[{"display":1}]}})",
         "FhirCodableReference", "concept.coding[0].display", "text", "integer"},
    });
}

// A reply read as a list through the parsed-reply road gives the same records and errors.
TEST(FhirRecords, ReplyListsReadAsTrees) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    // The fixture is wrapped in brackets to form a reply with one element and is handed over as
    // text, so parsing is part of what is tested here.
    const auto list = readRecordList<FhirPatient>(std::string("[") + kPatient + "]");
    ASSERT_EQ(list.size(), 1u);
    // The id is checked on its own because the patient's written form leaves it out, so the
    // comparison below could not notice a wrong one.
    EXPECT_EQ(list[0].id, "pat-1");
    EXPECT_EQ(list[0].toJson(), Json::parse(kPatientWritten));
    // The first element is a valid patient and the second holds a number as a given name, so the
    // whole call must throw and not return the one good record.
    try {
        (void)readRecordList<FhirPatient>(R"([{"gender":"f"},{"contact":[{"name":{"given":[1]}}]}])");
        // Reached only when nothing was thrown. Without this line a reader that accepted the bad
        // element would let the test pass.
        ADD_FAILURE() << "read";
    } catch (const RecordReadError& e) {
        // The key path is relative to the record that failed and does not include its place in the
        // reply: it begins with contact[0], although the bad patient is element 1 of the list.
        EXPECT_EQ(e.key(), "contact[0].name.given[0]");
    }
}

// A display that is absent and one that is empty are treated differently. An absent one is skipped
// together with its separator, while an empty one still takes its place, so the displays absent,
// "B", "" and "C" give "B, , C". The concept's own text is not a fallback: with a single coding
// that has no display the result is empty even when "text" is set.
TEST(FhirRecords, AllDisplaysJoinedSkippingCodingsWithoutOne) {
    struct Case {
        const char* json;
        const char* joined;
    };
    const Case cases[] = {
        {R"({"coding":[{"display":"A"},{"display":"B"}]})", "A, B"},
        {"{}", ""},
        {R"({"coding":[{"code":"x"},{"display":"B"},{"display":""},{"display":"C"}]})", "B, , C"},
        {R"({"coding":[{"code":"x"}],"text":"t"})", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FhirCode::fromJson(Json::parse(c.json)).getAllDisplay(), c.joined) << c.json;
}

// The names and telephones are the patient's own; a contact person (the next of kin) never
// stands in for the patient.
TEST(FhirRecords, PatientGettersComeFromThePatientsOwnNameAndTelecom) {
    // The optional fields separate two kinds of nothing. With no name entry at all, the first and
    // last name are empty text; with an entry that lacks given or family, they have no value. The
    // address follows the same pattern: empty text without an address, no value when the first
    // address has no text. The phone is plain text and is empty when there is nothing to join.
    struct Case {
        const char* name;
        const char* json;
        std::optional<std::string> first, last;
        std::string phone;
        std::optional<std::string> address;
    };
    // One name entry is chosen and both names come from it: the one used as "official", else the
    // "usual" one, else the first in the list. A nickname entry "Bo" followed by a usual entry "B"
    // therefore gives "B". Of several given names the first is taken, so ["Bold","Bat"] gives
    // "Bold". For phones, entries with system phone, sms or no system are joined in order, giving
    // "1, 2, 3". Of two addresses the first is used.
    const Case cases[] = {
        {"next of kin only: nothing of theirs", R"({"contact":[{"name":{"family":"Dorj","given":["Saraa"]},
           "telecom":[{"system":"phone","value":"88001122"}]}]})", "", "", "", ""},
        {"own name and phone beside a next of kin", R"({"name":[{"family":"Dorj","given":["Bold","Bat"]}],
           "telecom":[{"system":"phone","value":"99001122"}],
           "contact":[{"name":{"family":"Dorj","given":["Saraa"]},"telecom":[{"value":"88001122"}]}],
           "address":[{"text":"UB"},{"text":"Darkhan"}]})", "Bold", "Dorj", "99001122", "UB"},
        {"official entry over an earlier one", R"({"name":[{"use":"old","family":"Old","given":["Was"]},
           {"use":"official","family":"Dorj","given":["Bold"]}]})", "Bold", "Dorj", "", ""},
        {"usual entry when none is official", R"({"name":[{"use":"nickname","given":["Bo"]},{"use":"usual","family":"D","given":["B"]}]})",
         "B", "D", "", ""},
        {"first entry otherwise", R"({"name":[{"family":"F1","given":["G1"]},{"family":"F2","given":["G2"]}]})", "G1", "F1", "", ""},
        {"entry without given or family", R"({"name":[{"text":"Bold Dorj"}]})", std::nullopt, std::nullopt, "", ""},
        {"phones and texts joined, email and valueless left out", R"({"telecom":[{"system":"phone","value":"1"},
           {"system":"email","value":"a@b.mn"},{"system":"sms","value":"2"},{"system":"phone"},{"value":"3"}]})",
         "", "", "1, 2, 3", ""},
        {"address without text", R"({"address":[{"city":"UB"}]})", "", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto p = FhirPatient::fromJson(Json::parse(c.json));
        // The four checks are EXPECT and not ASSERT, so one wrong getter does not hide the results
        // of the others for the same patient.
        EXPECT_EQ(p.getFirstName(), c.first) << c.name;
        EXPECT_EQ(p.getLastName(), c.last) << c.name;
        EXPECT_EQ(p.getPhoneNumber(), c.phone) << c.name;
        EXPECT_EQ(p.getAddress(), c.address) << c.name;
    }
}

// The text of the name entry wins over its parts. Without it the text is built as given name,
// space, family name, and a missing part leaves no stray space: family "Dorj" alone gives "Dorj".
// An empty entry gives empty text, but a patient with no name entry gives no value, where
// getFirstName and getLastName return empty text. Callers have to handle both results.
TEST(FhirRecords, PatientNameTextIsThePatientsOwn) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {R"({"contact":[{"name":{"text":"Saraa Dorj"}}]})", std::nullopt},
        {R"({"name":[{"text":"Bold Dorj","given":["B"]}],"contact":[{"name":{"text":"Saraa Dorj"}}]})", "Bold Dorj"},
        {R"({"name":[{"family":"Dorj","given":["Bold"]}]})", "Bold Dorj"},
        {R"({"name":[{"family":"Dorj"}]})", "Dorj"},
        {R"({"name":[{}]})", ""},
    };
    for (const auto& [json, text] : cases) EXPECT_EQ(FhirPatient::fromJson(Json::parse(json)).getNameText(), text) << json;
}

} // namespace fhir_records_test
