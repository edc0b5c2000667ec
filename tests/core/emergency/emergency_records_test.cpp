// The emergency records: their key order, the strict and the lenient readers, the derived
// triage level and summary, and the creation body's 30 keys.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/record.h"
#include "core/emergency/emergency_bodies.h"
#include "core/emergency/emergency_records.h"
#include "core/emergency/emergency_triage.h"
#include "support/record_keys.h"

namespace emergency_records_test {

using his::DateTime;
using his::EmergencyCase;
using his::EmergencyTriageQueue;
using his::Json;
using his::RecordReadError;
namespace triage = his::emergency_triage;

// Feeds short JSON texts to the emergency case, its nested triage record and the creation body,
// then compares the fields read, the keys written and the derived values. A form set on a case
// drives three results: the level, the summary and the triageCategory key that toJson adds. The
// triage record is read strictly and the case leniently, but a case still fails when a record
// nested in it fails. The countdown and the diagnosis code are free functions tested on plain
// values. The helper here builds a case holding nothing but a form, so that the level and the
// summary can be read without a whole record.
EmergencyCase caseWithForm(const char* form) {
    EmergencyCase c;
    c.triageFormData = Json::parse(form);
    return c;
}

// The level is taken from the first key that holds a dq4 to dq8 marker and ends in "|value": dq4
// gives I, dq5 II, dq6 III, dq7 IV and dq8 V. The first two rows hold the same two keys in
// opposite order and expect V and III, so Json must keep the order of the text; sorted keys would
// give both rows the same level. The value itself does not matter, as false still gives II. A dq4
// key ending in "|code" and the unknown dq9 give no level.
TEST(EmergencyTriage, TheFirstLevelMarkerInMapOrderGivesTheLevel) {
    struct Row {
        const char* form;
        const char* level;
    };
    const std::vector<Row> rows = {
        {R"({"a/dq8:0|value":"x","a/dq6:0|value":"y"})", "V"},
        {R"({"a/dq6:0|value":"y","a/dq8:0|value":"x"})", "III"},
        {R"({"t/dq4:0|value":"Yes"})", "I"},
        {R"({"t/dq5:0|value":false})", "II"},
        {R"({"t/dq7:0|value":"1","dateCreated":"2024-01-01T00:00:00Z"})", "IV"},
        {R"({"t/dq9:0|value":"1","t/dq4:0|code":"at0001"})", ""},
        {R"({})", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(triage::triageLevel(Json::parse(row.form)), row.level) << row.form;
        // The record's own method must agree with the free function on every row.
        EXPECT_EQ(caseWithForm(row.form).triageLevel(), row.level) << row.form;
    }
    // A null Json, unlike the empty object in the rows, is not a map at all, and it too gives an
    // empty level.
    EXPECT_EQ(triage::triageLevel(Json()), "");
}

// Values are joined by a line break, four spaces and a dash, so the first one stands bare under
// the heading and the later ones look like a list. Only keys ending in "|value" are listed, which
// leaves out the code "c1", and the number 3 is written as text.
TEST(EmergencyTriage, TheSummaryListsEveryValueUnderTheLevel) {
    EXPECT_EQ(caseWithForm(R"({"t/dq5:0|value":"Chest pain","t/dq5:0|code":"c1","t/s1|value":"Sweating","t/s2|value":3})")
                  .triageValues(),
              "Зэрэглэл: II \nШинж тэмдэгүүд:\nChest pain\n    -Sweating\n    -3");
    // Without a level marker the level is empty and the heading follows at once.
    const std::string none = caseWithForm(R"({"t/s1|value":"Cough"})").triageValues();
    // Two spaces follow the colon: one belongs to the label and one comes after the level, with
    // the empty level between them.
    EXPECT_EQ(none, "Зэрэглэл:  \nШинж тэмдэгүүд:\nCough");
    // A search from the end limited to position 0 is a starts-with check. The second space is
    // spelled as an escape so that an editor or a formatter cannot quietly merge the two.
    EXPECT_EQ(none.rfind("Зэрэглэл: \x20\n", 0), 0u);
    // A form with other keys but no value still gets both headings, while a case with no form
    // gives an empty text.
    EXPECT_EQ(caseWithForm(R"({"dateCreated":"x"})").triageValues(), "Зэрэглэл:  \nШинж тэмдэгүүд:\n");
    EXPECT_EQ(EmergencyCase().triageValues(), "");
    EXPECT_EQ(EmergencyCase().triageLevel(), "");
}

// The result is in seconds but moves in whole minutes. The rows imply intervals of 0 minutes for
// I, 15 for II, 30 for III, 60 for IV and 120 for V.
TEST(EmergencyTriage, TheCountdownIsTheLevelsIntervalLessTheWholeMinutesSinceTheSave) {
    const DateTime now = DateTime::utc(2024, 5, 1, 12, 0, 0);
    struct Row {
        const char* level;
        std::optional<DateTime> saved;
        std::int64_t seconds;
    };
    // At level II a save 14 min 59 s ago counts as 14 minutes, so 15 - 14 leaves 1 minute, or 60
    // seconds; one second later the result is 0. At level V, 180 minutes have passed, and 120 -
    // 180 gives -60 minutes, so an overdue triage is negative and is not held at 0. A save 90
    // seconds ahead counts as -1 minute, giving 30 + 1 = 31; rounding down would give 32. An
    // unknown or empty level has an interval of 0, and without a save time the result is 0
    // whatever the level.
    const std::vector<Row> rows = {
        {"II", now.addSeconds(-(14 * 60 + 59)), 60},
        {"II", now.addSeconds(-15 * 60), 0},
        {"V", now.addSeconds(-3 * 3600), -60 * 60},
        {"IV", now.addSeconds(-59), 60 * 60},
        {"III", now.addSeconds(90), 31 * 60},  // a save ahead of the clock counts back toward zero
        {"I", now.addSeconds(-10), 0},
        {"VI", now.addSeconds(-10), 0},
        {"", now.addSeconds(-10 * 60), -10 * 60},
        {"II", std::nullopt, 0},
    };
    for (const Row& row : rows) EXPECT_EQ(triage::nextTriage(now, row.saved, row.level), row.seconds) << row.level;
}

// The code is the text before the first " - ", spaces included. A bare hyphen does not split, so
// "A01-Name" comes back whole.
TEST(EmergencyTriage, ADiagnosisValueGivesItsCode) {
    EXPECT_EQ(triage::diagnosisCode("A01 - Name"), "A01");
    EXPECT_EQ(triage::diagnosisCode("A01 - Name - More"), "A01");
    EXPECT_EQ(triage::diagnosisCode("A01-Name"), "A01-Name");
    EXPECT_EQ(triage::diagnosisCode(""), "");
}

// The level is a number here although the record keeps text, and two of the score keys are spelled
// in lower case. The patient is present to show that the reader passes over it.
constexpr const char* kTriage = R"({"id":"t1","voided":false,"dateCreated":"2024-03-05T02:10:00Z",
    "emergencyCaseId":"c1","triageTime":"2024-03-05T02:14:00Z","triageLevel":2,"mobility":"1","mobilityscore":1,
    "trauma":"No","traumascore":0,"totalScore":4,"spo2":"96","bodyTemperature":"37.2","respiratoryRate":"18",
    "arrivalTime":"2024-03-05T02:05:00Z","practitioner":{"id":"pr1"},"patient":{"id":"p1"}})";

// The times end in "Z" and must stay universal after reading. The emergency case turns its own
// arrival time local, so the two records must not share one date rule.
TEST(EmergencyTriageQueue, ReadsInTheZoneOfItsTextAndKeepsTheLevelAsText) {
    const EmergencyTriageQueue t = EmergencyTriageQueue::fromJson(Json::parse(kTriage));
    // The level is the one text field shown to accept other kinds of value: the number 2 becomes
    // "2", a text is kept without added quotes, and an object becomes its JSON text. A number in
    // spo2 or note fails the record instead.
    EXPECT_EQ(t.triageLevel, "2");
    ASSERT_TRUE(t.triageTime);
    EXPECT_TRUE(t.triageTime->isUtc());
    EXPECT_EQ(t.triageTime->hour(), 2);
    ASSERT_TRUE(t.dateCreated);
    EXPECT_TRUE(t.dateCreated->isUtc());
    ASSERT_TRUE(t.arrivalTime);
    EXPECT_TRUE(t.arrivalTime->isUtc());
    EXPECT_EQ(t.mobilityscore, 1);
    EXPECT_EQ(t.traumascore, 0);
    ASSERT_TRUE(t.practitioner);
    EXPECT_FALSE(t.patient) << "no key is read for the patient slot";

    EXPECT_EQ(EmergencyTriageQueue::fromJson(Json::parse(R"({"id":"t","voided":true,"triageLevel":"III"})")).triageLevel, "III");
    EXPECT_EQ(EmergencyTriageQueue::fromJson(Json::parse(R"({"id":"t","voided":true,"triageLevel":{"a":1}})")).triageLevel,
              R"({"a":1})");
    // An unreadable date is no value, not an error.
    EXPECT_FALSE(EmergencyTriageQueue::fromJson(Json::parse(R"({"id":"t","voided":false,"triageTime":"soon"})")).triageTime);
}

// The whole key list is compared in order, so adding, dropping or moving a field breaks this test.
// The audit keys come first, and patient is not among the keys written.
TEST(EmergencyTriageQueue, WritesItsOwnKeysInTableOrderWithTheLowerCaseScores) {
    const Json written = EmergencyTriageQueue::fromJson(Json::parse(kTriage)).toJson();
    EXPECT_EQ(his::test::keysOf(written),
              his::test::auditKeysThen({"emergencyCaseId", "triageTime", "triageLevel", "note", "practitionerId", "diagnosis",
                                        "diagnosisCode", "overDued", "overdueMin", "practitioner", "ageGroup", "mobility",
                                        "mobilityscore", "respiratoryRate", "respiratoryRateScore", "hearthRate",
                                        "hearthRateScore", "bodyTemperature", "bodyTemperatureScore", "trauma", "traumascore",
                                        "responsivenessAVPU", "responsivenessAVPUScore", "totalScore", "initialDiagnosis",
                                        "accompanyingDiagnosis", "highRiskSign", "arrivalTime", "status", "sbp", "sbpScore",
                                        "spo2", "fio2"}));
    // The keys mobilityscore and traumascore have a small "s", unlike the other scores and unlike
    // the creation body. Making the spelling uniform would change what is read and written.
    EXPECT_EQ(written["mobilityscore"], 1);
    EXPECT_EQ(written["traumascore"], 0);
    EXPECT_FALSE(written.contains("mobilityScore"));
    EXPECT_FALSE(written.contains("traumaScore"));
    EXPECT_EQ(written["triageLevel"], "2");
    // Writing adds the milliseconds and keeps the "Z", because the time was never turned local.
    EXPECT_EQ(written["triageTime"], "2024-03-05T02:14:00.000Z");
    EXPECT_EQ(written["practitioner"]["id"], "pr1");
}

TEST(EmergencyTriageQueue, AMissingIdOrVoidedOrANumberForATextFailsTheRecord) {
    // A null voided counts as missing. A number where text is expected and a text where a nested
    // record is expected also throw, while an unreadable date only leaves its field empty.
    for (const char* bad : {R"({"voided":false})", R"({"id":"t1"})", R"({"id":"t1","voided":null})",
                            R"({"id":"t1","voided":false,"spo2":96})", R"({"id":"t1","voided":false,"note":1})",
                            R"({"id":"t1","voided":false,"practitioner":"pr1"})"})
        EXPECT_THROW(EmergencyTriageQueue::fromJson(Json::parse(bad)), RecordReadError) << bad;
}

// The nested triage carries its own id and voided, since it goes through the strict triage reader
// and would otherwise fail the whole case.
constexpr const char* kCase = R"({"id":"c1","voided":false,"patientId":"p1","visitId":"v1","queueEntryId":"q1",
    "arrivalTime":"2024-03-05T02:05:00Z","status":"ARRIVED","emergencyTriage":{"id":"t1","voided":false,
    "triageTime":"2024-03-05T02:14:00Z"},"patient":{"id":"p1"},"visit":{"id":"v1"},"location":{"id":"l1"},
    "queueEntry":{"id":"q1"},"speciality":{"id":"s1"},"service":{"id":"sv1"},"responsiblePractitioner":{"id":"pr1"}})";

TEST(EmergencyCase, ReadsItsNestedRecordsAndTurnsTheArrivalLocal) {
    const EmergencyCase c = EmergencyCase::fromJson(Json::parse(kCase));
    ASSERT_TRUE(c.arrivalTime);
    EXPECT_FALSE(c.arrivalTime->isUtc());
    // The arrival is local and the expected value universal, so this equality compares the moment
    // in time and not the zone flag.
    EXPECT_EQ(*c.arrivalTime, DateTime::utc(2024, 3, 5, 2, 5));
    ASSERT_TRUE(c.emergencyTriage);
    ASSERT_TRUE(c.emergencyTriage->triageTime);
    EXPECT_TRUE(c.emergencyTriage->triageTime->isUtc()) << "the same text stays universal on the triage record";
    EXPECT_TRUE(c.patient && c.visit && c.location && c.queueEntry && c.speciality && c.service && c.responsiblePractitioner);
    EXPECT_TRUE(c.triageFormData.empty());

    // A case reads without voided, which a triage record does not allow. A null nested record is
    // simply absent, and an unreadable arrival time gives no value.
    const EmergencyCase bare =
        EmergencyCase::fromJson(Json::parse(R"({"id":"c2","emergencyTriage":null,"patient":null,"arrivalTime":"late"})"));
    EXPECT_FALSE(bare.emergencyTriage);
    EXPECT_FALSE(bare.patient);
    EXPECT_FALSE(bare.arrivalTime);

    // Lenient reading ends at wrong kinds: a text or an array for a nested record and a number for
    // an ID all throw. The last text fails inside the nested triage, which has no voided, and that
    // error reaches the caller of the case reader.
    for (const char* bad : {R"({"id":"c1","emergencyTriage":"t1"})", R"({"id":"c1","visit":[]})",
                            R"({"id":"c1","visitId":5})", R"({"id":"c1","emergencyTriage":{"id":"t1"}})"})
        EXPECT_THROW(EmergencyCase::fromJson(Json::parse(bad)), RecordReadError) << bad;
}

TEST(EmergencyCase, WritesTheBaseTheOwnKeysAndTheTriageCategoryLast) {
    EmergencyCase c = EmergencyCase::fromJson(Json::parse(kCase));
    Json written = c.toJson();
    EXPECT_EQ(his::test::keysOf(written),
              his::test::auditKeysThen({"patientId", "visitId", "locationId", "queueEntryId", "arrivalTime", "diagnosisId",
                                        "specialityId", "serviceId", "responsiblePractitionerId", "status", "emergencyTriage",
                                        "patient", "visit", "location", "queueEntry", "speciality", "service",
                                        "responsiblePractitioner", "triageCategory"}));
    // The category is written even when the form gives no level, as an empty text and not as null.
    EXPECT_EQ(written["triageCategory"], "");
    EXPECT_EQ(written["emergencyTriage"]["id"], "t1");
    EXPECT_TRUE(written["location"].is_object());
    EXPECT_TRUE(written["diagnosisId"].is_null());

    // The category is worked out from the form at each toJson, so changing the form is enough: dq7
    // now gives IV. The form itself is never written.
    c.triageFormData = Json::parse(R"({"t/dq7:0|value":"x"})");
    written = c.toJson();
    EXPECT_EQ(written["triageCategory"], "IV");
    EXPECT_FALSE(written.contains("triageFormData"));
    EXPECT_TRUE(EmergencyCase().toJson()["emergencyTriage"].is_null());
}

TEST(CreateBodyEmergencyQueue, TriageAlwaysOverdue) {
    // The 7 comes out as totalScore. The two scores set below add up to only 3, so the total is
    // taken as given and not summed.
    his::CreateBodyEmergencyQueue triage(DateTime::local(2024, 3, 5, 2, 14), 7);
    triage.emergencyCaseId = "ec-1";
    triage.responsivenessAVPU = "V";
    triage.responsivenessAVPUScore = 1;
    triage.hearthRate = "128";
    triage.hearthRateScore = 2;
    triage.arrivalTime = DateTime::local(2024, 3, 5, 2, 5);
    triage.spo2 = "91";
    // Comparing the dumped text fixes the key order and shows that unset fields are sent as null.
    // overDued is true without being set, and local times are written without a "Z".
    EXPECT_EQ(triage.toJson().dump(),
              R"({"emergencyCaseId":"ec-1","triageTime":"2024-03-05T02:14:00.000","triageLevel":null,"note":null,)"
              R"("practitionerId":null,"diagnosis":null,"diagnosisCode":null,"overDued":true,"overdueMin":null,)"
              R"("responsivenessAVPU":"V","responsivenessAVPUScore":1,"mobility":null,"mobilityScore":null,)"
              R"("respiratoryRate":null,"respiratoryRateScore":null,"hearthRate":"128","hearthRateScore":2,)"
              R"("bodyTemperature":null,"bodyTemperatureScore":null,"trauma":null,"traumaScore":null,"totalScore":7,)"
              R"("initialDiagnosis":null,"accompanyingDiagnosis":null,"highRiskSign":null,)"
              R"("arrivalTime":"2024-03-05T02:05:00.000","sbp":null,"sbpScore":null,"spo2":"91","fio2":null})");
}

// Each scored reading is a pair of the text shown and its score. The part scores 2 + 2 + 1 + 1 + 0
// + 1 + 1 match the total of 8, which is still set by hand. spo2 and fio2 are plain texts without
// a score.
TEST(CreateBodyEmergencyQueue, TheScoreCardsConstructorFillsEveryScoredParameter) {
    his::TriageReadings readings;
    readings.mobility = {"2", 2};
    readings.respiratoryRate = {"24", 2};
    readings.hearthRate = {"110", 1};
    readings.bodyTemperature = {"38.6", 1};
    readings.responsivenessAVPU = {"A", 0};
    readings.trauma = {"Yes", 1};
    readings.sbp = {"95", 1};
    readings.spo2 = "93";
    readings.fio2 = "0.21";
    readings.totalScore = 8;
    const Json body =
        his::CreateBodyEmergencyQueue("c1", DateTime::local(2024, 3, 5, 2, 14), std::nullopt, readings).toJson();
    EXPECT_EQ(body.size(), 30u);
    EXPECT_EQ(body, Json::parse(R"({"emergencyCaseId":"c1","triageTime":"2024-03-05T02:14:00.000","triageLevel":null,
        "note":null,"practitionerId":null,"diagnosis":null,"diagnosisCode":null,"overDued":true,"overdueMin":null,
        "responsivenessAVPU":"A","responsivenessAVPUScore":0,"mobility":"2","mobilityScore":2,"respiratoryRate":"24",
        "respiratoryRateScore":2,"hearthRate":"110","hearthRateScore":1,"bodyTemperature":"38.6","bodyTemperatureScore":1,
        "trauma":"Yes","traumaScore":1,"totalScore":8,"initialDiagnosis":null,"accompanyingDiagnosis":null,
        "highRiskSign":null,"arrivalTime":null,"sbp":"95","sbpScore":1,"spo2":"93","fio2":"0.21"})"));
    // Position 12, counted from 0, pins the capital "S" that the triage record's own key lacks.
    EXPECT_EQ(his::test::keysOf(body)[12], "mobilityScore");
}

} // namespace emergency_records_test
