/*
 * Checks the Patient, MergeRequest and RegisterResponse records: what fromJson accepts, what
 * toJson writes and which values are worked out in between. Names and ages depend on the language,
 * the zone and the current time, so the tests set these through scoped helpers before reading a
 * record. Some written keys are not copies of what was read but are derived or fixed, and the
 * tests use input that tells the two apart. Mistyped fields must raise RecordReadError naming the
 * key.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/patient/patient.h"
#include "support/language_pref.h"
#include "support/time_zone.h"
#include "core/base/clock.h"
#include "support/record_keys.h"

using namespace his;
using his::test::ScopedLanguage;
using his::test::ScopedTimeZone;

namespace {

// Translations by language, then by key. "Age" and "Years" have different Mongolian texts, which
// shows which of the two a method uses.
QHash<QString, QHash<QString, QString>> patientTables() {
    return {{"en", {{"Age", "Age"}, {"Years", "Years"}, {"Months", "Months"}, {"Days", "Days"}}},
            {"mn", {{"Age", "Нас"}, {"Years", "жил"}, {"Months", "сар"}, {"Days", "өдөр"}}}};
}

// A patient as the server sends it, in the writer's order (overridden Person keys in place).
const char* kPatientFixture = R"({
  "id": "pt-77", "dateCreated": "2024-01-10T08:00:00.000", "creatorUserId": "u-1",
  "dateChanged": null, "modifierUserId": null, "uuid": "c0ffee",
  "dateRetired": null, "invalidatorUserId": null, "retireReason": null, "retired": false,
  "identifier": [], "name": [{"firstName": "Сараа", "familyName": null, "lastName": "Ганбат"}],
  "address": [], "email": [], "contact": [{"use": "Гар утас", "phone": "99001122"}], "emergencyContact": [],
  "gender": "FEMALE", "birthdate": "1985-06-20T00:00:00.000", "imagePath": null,
  "fullName": "Сараа Ганбат", "age": 38, "firstFirstName": "Сараа", "firstLastName": "Ганбат",
  "abvName": "Га. Сараа", "firstContactNumber": "99001122", "firstEmail": "", "nameSm": "Га. Сараа",
  "firstAddress": "", "firstName": "Сараа", "lastName": "Ганбат",
  "patientId": "100245", "patientClass": "OUTPATIENT", "rdNumber": null, "civilId": "AB123456",
  "nationalityId": "УБ85062012", "nationality": "Монгол", "ethnicity": "Халх", "bloodGroup": null,
  "birthTime": "1985-06-20T04:30:00.000Z", "isBirthDateAccurate": true, "isDead": false, "deathDate": null,
  "isDeathDateEstimated": null, "causeOfDeath": null, "maritalStatus": "MARRIED", "isDeceased": false,
  "degree": "BACHELOR", "occupation": "Багш", "work": "12-р сургууль", "job": "Багш", "isInsured": true,
  "insuranceAgencies": [{"id": "ins-1", "dateCreated": "2023-01-01T00:00:00.000Z", "creatorUserId": null,
      "dateChanged": null, "modifierUserId": null, "uuid": null, "dateVoided": null,
      "invalidatorUserId": null, "voidReason": null, "voided": false, "creatorUser": null,
      "modifierUser": null, "name": "Мандал даатгал", "address": "УБ", "phoneNumber": "7000", "email": null}],
  "status": "ACTIVE", "category": "GENERAL", "isQorvane": false, "isHur": true, "isConsent": true,
  "ehrId": "ehr-9", "numberOfFamilies": 4, "isForeign": false,
  "ageDuration": {"years": 38, "months": 9, "days": 20}, "code": "P-000245", "birthDate": "1985-06-20",
  "isEmergency": false, "registerNumber": null, "phoneNumber": null, "userRole": "Role /PATIENT/",
  "createdAt": "2024-01-10", "dietaryPreference": null, "foodIntolerance": null, "foodAllergy": "Самар",
  "height": "165", "weight": "60", "verified": true, "waistCircumference": null, "idealWeight": null,
  "bmi": "22.0", "isEMD": false, "blackListReason": null, "consentPdf": "/consent/pt-77.pdf",
  "fullAge": "38 Age 9 Months 20 Days", "phone": "99001122", "emdType": "STATE",
  "familyMembers": [{"relation": "нөхөр", "firstName": "Ганбат", "lastName": "Бат", "nationalityId": null,
                     "phone": "88001122"}]
})";

// The dumped texts must match exactly, so a moved, missing or extra key fails as surely as a wrong
// value. The fixture therefore already holds the derived values in the form English produces.
TEST(Patient, FixtureWritesBackKeyForKeyInOrder) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    ScopedLanguage lang("en", patientTables());
    const Json in = Json::parse(kPatientFixture);
    const auto p = Patient::fromJson(in);
    EXPECT_EQ(p.toJson().dump(), in.dump());
    ASSERT_TRUE(p.birthTime);
    // birthTime must stay in UTC in memory too, not just be written with a Z.
    EXPECT_TRUE(p.birthTime->isUtc());
}

// The same record as above, read under Mongolian, to show that the language decides the derived
// texts.
TEST(Patient, DerivedTextsInMongolian) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    ScopedLanguage lang("mn", patientTables());
    const auto j = Patient::fromJson(Json::parse(kPatientFixture)).toJson();
    // The fixture sends "Сараа Ганбат", but the output puts the last name first, so fullName is
    // built anew and not copied.
    EXPECT_EQ(j["fullName"], "Ганбат Сараа");
    // Built from the ageDuration of 38, 9 and 20. The year word comes from the "Age" key, whereas
    // getFullAge uses "Years".
    EXPECT_EQ(j["fullAge"], "38 Нас 9 сар 20 өдөр");
    // The title stays in English even here; only the name after it follows the Mongolian order.
    EXPECT_EQ(Patient::fromJson(Json::parse(kPatientFixture)).getNameWithTitle(), "Mrs. Ганбат Сараа");
}

TEST(Patient, WrittenKeysThatAreNotReadOrAreDerived) {
    ScopedLanguage lang("en", patientTables());
    const auto j = Patient::fromJson(Json::parse(
        R"({"patientId":17,"userRole":"ADMIN","bloodGroup":"A_POSITIVE","phoneNumber":"1","registerNumber":"2",)"
        R"("name":[{"firstName":"Entry","lastName":"Name"}],"firstName":"Own"})")).toJson();
    // The number 17 is accepted as an id and written as text.
    EXPECT_EQ(j["patientId"], "17");
    // The role is a fixed text, so the "ADMIN" that was read has no effect.
    EXPECT_EQ(j["userRole"], "Role /PATIENT/");
    EXPECT_EQ(j["bloodGroup"], "A_POSITIVE");  // read when the server sends it
    // Written as null although the server sent "1"; registerNumber behaves the same way.
    EXPECT_TRUE(j["phoneNumber"].is_null());
    EXPECT_TRUE(j["registerNumber"].is_null());
    // The patient prefers its own names; the person writer alone prefers the entry.
    EXPECT_EQ(j["firstFirstName"], "Own");
    // The patient has no last name of its own here, so the one in the name entry is used.
    EXPECT_EQ(j["firstLastName"], "Name");
    EXPECT_TRUE(j["fullAge"].is_null());
    // With neither an age nor an ageDuration, age is written as an empty text while fullAge is
    // null. Readers of this JSON must accept a number or a text.
    EXPECT_EQ(j["age"], "");
    EXPECT_EQ(Person::fromJson(j).toJson()["firstFirstName"], "Entry");
    // Without an age of its own the patient takes the years of ageDuration, here 5. In the next
    // check the sent "7" wins over those years and is written as a number.
    EXPECT_EQ(Patient::fromJson(Json::parse(R"({"ageDuration":{"years":5}})")).toJson()["age"], 5);
    EXPECT_EQ(Patient::fromJson(Json::parse(R"({"age":"7","ageDuration":{"years":5}})")).toJson()["age"], 7);
}

// Covers getFullAge, which counts from the birthdate to the death date or to the current time.
TEST(Patient, FullAgeOnTheWorkstation) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    ScopedLanguage lang("en", patientTables());
    // Fixes the current time at noon on 10 March 2024, since the expected ages would otherwise
    // change from day to day.
    ScopedClock clock(DateTime::local(2024, 3, 10, 12));
    struct Case {
        const char* json;
        const char* expected;
    };
    // In the first two rows the day is borrowed from a month counted as 30: 10 - 20 + 30 = 20. For
    // 2000-03-20 that leaves the months at -1, which become 11 and take a year, so 24 turns into
    // 23. The dead patient is counted to the death date, and a record without a birthdate gives an
    // empty text.
    const Case cases[] = {
        {R"({"birthdate":"2000-01-20"})", "24 Years 1 Months 20 Days"},
        {R"({"birthdate":"2000-03-20"})", "23 Years 11 Months 20 Days"},
        {R"({"birthdate":"2014-03-10"})", "10 Years 0 Months 0 Days"},
        {R"({"birthdate":"1950-01-01","isDead":true,"deathDate":"2020-02-03"})", "70 Years 1 Months 2 Days"},
        // Marked dead without a death date: aged up to now.
        {R"({"birthdate":"1950-01-01","isDead":true})", "74 Years 2 Months 9 Days"},
        {R"({})", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Patient::fromJson(Json::parse(c.json)).getFullAge(), c.expected) << c.json;
}

TEST(Patient, MistypedFieldsFail) {
    // A fraction is refused for the whole number numberOfFamilies, and a wrong element in
    // familyMembers is reported under the list's key. An unreadable deathDate fails here, unlike
    // birthTime in the registration form, which becomes null.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"insuranceAgencies":{}})", "insuranceAgencies"}, {R"({"familyMembers":[1]})", "familyMembers"},
        {R"({"ageDuration":[]})", "ageDuration"},             {R"({"deathDate":"soon"})", "deathDate"},
        {R"({"numberOfFamilies":2.5})", "numberOfFamilies"},  {R"({"isDead":"no"})", "isDead"},
        {R"({"name":{}})", "name"},
    };
    for (const auto& [json, key] : cases) {
        try {
            Patient::fromJson(Json::parse(json));
            ADD_FAILURE() << json;
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.key(), key) << json;
        }
    }
}

// A patient that was not sent leaves its key out entirely, as with secondaryPatient, while missing
// plain fields such as creatorUserId keep their place. The nested creatorUser is not written back.
TEST(MergeRequest, OwnOrderAndMissingPatientsLeftOut) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    ScopedLanguage lang("en");
    const auto m = MergeRequest::fromJson(Json::parse(
        R"({"id":"m1","dateCreated":"2024-02-01T01:00:00Z","uuid":"u","voided":false,"creatorUser":{"id":"x"},)"
        R"("primaryPatientId":"p1","primaryPatient":{"id":"p1"},"secondaryPatientId":"p2","status":"PENDING",)"
        R"("processedDate":"2024-02-02"})"));
    const auto j = m.toJson();
    EXPECT_EQ(his::test::keysOf(j), (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged",
                                              "modifierUserId", "dateVoided", "invalidatorUserId", "uuid",
                                              "voidReason", "voided", "primaryPatientId", "primaryPatient",
                                              "secondaryPatientId", "status", "processedDate"}));
    EXPECT_EQ(j["dateCreated"], "2024-02-01T09:00:00.000");
    EXPECT_EQ(j["primaryPatient"]["id"], "p1");
    // A nested patient must be an object; an id given as text in its place is refused.
    EXPECT_THROW(MergeRequest::fromJson(Json::parse(R"({"secondaryPatient":"p2"})")), RecordReadError);
}

// Only birthdayAgo is left out when missing; birthDate and gender are then written as null.
TEST(RegisterResponse, BirthdayAgoOnlyWhenPresent) {
    const Json full = Json::parse(
        R"({"age":34,"birthDate":"1990-01-01","gender":"MALE","birthdayAgo":{"years":34,"months":2,"days":9}})");
    EXPECT_EQ(RegisterResponse::fromJson(full).toJson().dump(), full.dump());
    EXPECT_EQ(RegisterResponse::fromJson(Json::parse(R"({"age":1})")).toJson().dump(),
              R"({"age":1,"birthDate":null,"gender":null})");
}

} // namespace
