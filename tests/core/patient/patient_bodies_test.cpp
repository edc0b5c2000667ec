/*
 * Checks how request bodies are read from JSON and written back, without any network.
 * CreateBodyPatient turns the flat registration form into the nested shape that is sent, so its
 * tests parse a form, call fromJson and inspect the result of toJson. The other bodies are filled
 * in directly or default-built, and their written keys are compared by name, order and null value.
 * ConsentFormBody goes through both directions. Tests that touch dates fix the zone first, because
 * written local times depend on it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/patient/patient_bodies.h"
#include "core/directory/practitioner_bodies.h"
#include "support/time_zone.h"
#include "support/record_keys.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

// Sends one nearly full form through fromJson and toJson. The form values are chosen so that
// renamed, merged and ignored keys each give a visibly different result.
TEST(CreateBodyPatient, ReadsTheRegistrationForm) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto form = Json::parse(R"({
      "nationalityId":"УБ90010112","civilId":"C1","lastName":"Дорж","firstName":"Батболд","familyName":"Боржигин",
      "gender":"MALE","birthDate":"1990-01-01","birthTime":"1990-01-01T06:00:00Z","phoneNumber":"99112233",
      "contact":[{"use":"Ажлын утас","phone":"70110000"},{"use":"Гэрийн утас","phone":"75110000"}],
      "email":"bat@example.mn","age":30,"numberOfFamilies":3,"isHur":true,
      "address":[{"type":"HOME","country":"Монгол","aimagCity":"Улаанбаатар","soumDistrict":"Сүхбаатар",
                  "bagKhoroo":"1-р хороо","apartment":"12-34"}],
      "emergencyContact":[{"fullName":"Сараа","relationship":"эхнэр","phone":"88112233","getResult":true}],
      "militaryCategory|LABEL":"Цэргийн алба хаасан","militaryCategory":"SERVED",
      "affiliation|CONTROLLER":"typed","positionTitle":"Эмч",
      "insuranceIds":["a","b"],"identifier":[{"ulid":"x","identifier":"y","preferred":true}],
      "familyMembers":[{"relation":"эхнэр","firstName":"Сараа"}]})");
    const auto j = CreateBodyPatient::fromJson(form).toJson();
    EXPECT_EQ(his::test::keysOf(j).front(), "requestType");
    EXPECT_EQ(j["requestType"], "patientCreate");
    // The count covers keys written as null too, so adding or removing a written key means
    // changing this number.
    EXPECT_EQ(j.size(), 44u);
    EXPECT_EQ(j["name"], Json::parse(R"([{"firstName":"Батболд","familyName":"Боржигин","lastName":"Дорж"}])"));
    // The separate phoneNumber becomes the first contact, labelled "Гар утас", and the two entries
    // of the form's own contact list bring the total to 3.
    ASSERT_EQ(j["contact"].size(), 3u);
    EXPECT_EQ(j["contact"][0], Json::parse(R"({"use":"Гар утас","phone":"99112233"})"));
    EXPECT_EQ(j["email"][0], Json::parse(R"({"use":"Personal","email":"bat@example.mn"})"));
    // Address keys are renamed on the way: aimagCity becomes city, apartment becomes text and
    // country becomes state. A key the form lacks, such as postalCode, is still written, as null.
    EXPECT_EQ(j["address"][0]["city"], "Улаанбаатар");
    EXPECT_EQ(j["address"][0]["text"], "12-34");
    EXPECT_EQ(j["address"][0]["state"], "Монгол");
    EXPECT_TRUE(j["address"][0]["postalCode"].is_null());
    EXPECT_EQ(j["estimatedAge"], 30);
    EXPECT_EQ(j["numberOfFamilies"], 3);
    // The trailing Z survives although the local zone is ahead of UTC: birthTime is written in
    // UTC, with milliseconds added.
    EXPECT_EQ(j["birthTime"], "1990-01-01T06:00:00.000Z");
    // The form holds both the code "SERVED" and a "militaryCategory|LABEL" text, and the label is
    // what gets written. Likewise affiliation takes its value from "affiliation|CONTROLLER".
    EXPECT_EQ(j["militaryCategory"], "Цэргийн алба хаасан");
    EXPECT_EQ(j["affiliation"], "typed");
    EXPECT_EQ(j["positionTitle"], "Эмч");
    // The form says isHur is true, but the written flag follows fetchDateXyp instead; FormEdges
    // shows the true case.
    EXPECT_EQ(j["isHur"], false);  // no fetch date
    EXPECT_EQ(j["isEmergency"], false);
    // The ids in the form do not reach the output, yet a mistyped insuranceIds list is still
    // rejected, as the table in FormEdges shows.
    EXPECT_TRUE(j["insuranceIds"].is_null());
    EXPECT_EQ(j["familyMembers"][0]["firstName"], "Сараа");
    EXPECT_EQ(j["emergencyContact"][0]["getResult"], true);
}

TEST(CreateBodyPatient, FormEdges) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // A first name alone gives an empty name list, not a partial entry, and an unreadable
    // birthTime becomes null without an exception.
    const auto noLast = CreateBodyPatient::fromJson(Json::parse(R"({"firstName":"Бат","birthTime":"bad"})")).toJson();
    EXPECT_EQ(noLast["name"], Json::array());
    EXPECT_EQ(noLast["contact"], Json::array());
    EXPECT_TRUE(noLast["birthTime"].is_null());
    // Missing lists are not all alike: contact is written as an empty array, familyMembers as
    // null.
    EXPECT_TRUE(noLast["familyMembers"].is_null());
    const auto fetched = CreateBodyPatient::fromJson(Json::parse(R"({"fetchDateXyp":"2024-05-01T10:00:00"})")).toJson();
    EXPECT_EQ(fetched["isHur"], true);
    // A time without an offset is taken as local and written without a Z, unlike birthTime.
    EXPECT_EQ(fetched["fetchDateXyp"], "2024-05-01T10:00:00.000");
    // A fetchDateXyp of the wrong type is tolerated and counts as no fetch date, so isHur stays
    // false.
    EXPECT_EQ(CreateBodyPatient::fromJson(Json::parse(R"({"fetchDateXyp":12})")).toJson()["isHur"], false);

    // Each pair holds a form with one mistyped field and the key the error must name. When a list
    // element is wrong, as in {"address":["x"]}, the error names the list, not the element.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"civilId":5})", "civilId"},          {R"({"isForeign":"yes"})", "isForeign"},
        {R"({"age":"30"})", "age"},               {R"({"contact":{}})", "contact"},
        {R"({"address":["x"]})", "address"},      {R"({"familyMembers":[1]})", "familyMembers"},
        {R"({"insuranceIds":[1]})", "insuranceIds"}, {R"({"identifier":"x"})", "identifier"},
        {R"({"numberOfFamilies":"3"})", "numberOfFamilies"},
    };
    for (const auto& [json, key] : bad) {
        try {
            CreateBodyPatient::fromJson(Json::parse(json));
            // Reached only if fromJson accepted the bad form; without it such a row would pass
            // unnoticed.
            ADD_FAILURE() << json;
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.key(), key) << json;
        }
    }
}

// Unset fields must be written as null, not left out. The repository tests expect {} on the wire
// for a default UpdateBodyPatient, so the nulls are dropped after toJson.
TEST(PatientBodies, WriteEveryKeyInOrder) {
    UpdateBodyPatient blood;
    blood.bloodGroup = "A_POSITIVE";
    const auto u = blood.toJson();
    EXPECT_EQ(u.size(), 38u);
    for (auto it = u.begin(); it != u.end(); ++it)
        if (it.key() != "bloodGroup") { EXPECT_TRUE(it->is_null()) << it.key(); }

    CreateBodyXyp confirm;
    confirm.nationalityId = "УБ90010112";
    confirm.otp = "123456";
    // Comparing the dumped text checks key order and null values in one step.
    EXPECT_EQ(confirm.toJson().dump(),
              R"({"nationalityId":"УБ90010112","civilId":null,"phoneNumber":null,"otp":"123456"})");

    MergeBody merge;
    merge.primaryPatientId = "p1";
    merge.secondaryPatientId = "p2";
    EXPECT_EQ(merge.toJson().dump(), R"({"primaryPatientId":"p1","secondaryPatientId":"p2"})");

    AuthCreatePasswordCreateBody password;
    password.pass = "Secret12";
    EXPECT_EQ(password.toJson().dump(), R"({"code":null,"pass":"Secret12"})");
    EXPECT_EQ(his::test::keysOf(CreateBodyQuickCreate{}.toJson()),
              (std::vector<std::string>{"nationalityId", "firstName", "lastName", "gender", "age", "birthDate",
                                        "email", "phone", "foreign"}));
}

TEST(PractitionerBodies, WriteEveryKeyInOrder) {
    UpdateBodyPractitioner images;
    images.imagePath = "/img/a.png";
    images.signatureImage = "/sig/a.png";
    const auto u = images.toJson();
    EXPECT_EQ(his::test::keysOf(u), (std::vector<std::string>{"practitionerId", "practitionerRoleIds", "serviceIds",
                                                     "identifier", "name", "address", "email", "contact",
                                                     "emergencyContact", "gender", "birthdate", "imagePath",
                                                     "signatureImage"}));
    int nulls = 0;
    for (const auto& v : u) nulls += v.is_null();
    // Of the 13 keys just listed, only imagePath and signatureImage are set, which leaves 11
    // nulls.
    EXPECT_EQ(nulls, 11);

    // Unlike the bodies above, this one starts with empty texts, so its unset fields are written
    // as "" and not as null.
    EXPECT_EQ(CreateBodyTransferPractitionerRequest{}.toJson().dump(),
              R"({"admissionId":"","transferDateTime":"","reason":"","priority":""})");
    CreateBodyPractitionerPackageService pkg;
    pkg.serviceIds = {"s1", "s2"};
    EXPECT_EQ(pkg.toJson().dump(), R"({"name":null,"practitionerId":null,"serviceIds":["s1","s2"]})");
}

// The input has uuid before dateVoided, and the output must have it after invalidatorUserId, so
// the writer's own order decides. The nested creatorUser and modifierUser are read past and not
// written.
TEST(ConsentForm, ReadsAndWritesInItsOwnBaseOrder) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const Json in = Json::parse(R"({"id":"c1","dateCreated":"2025-01-02T01:00:00.000Z","creatorUserId":"u1",)"
                                R"("dateChanged":null,"modifierUserId":null,"uuid":"x-1","dateVoided":null,)"
                                R"("invalidatorUserId":null,"voidReason":null,"voided":false,)"
                                R"("creatorUser":{"id":"u1"},"modifierUser":null,"name":"Мэс засал",)"
                                R"("description":"d","content":"<p>Зөвшөөрөл</p>","risks":"r","complications":"c",)"
                                R"("additionalSurgery":null,"alternativeSurgery":null,"benefit":"b","type":"SURGERY"})");
    const Json out = ConsentFormBody::fromJson(in).toJson();
    EXPECT_EQ(his::test::keysOf(out), (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged",
                                                     "modifierUserId", "dateVoided", "invalidatorUserId", "uuid",
                                                     "voidReason", "voided", "name", "description", "content",
                                                     "risks", "complications", "additionalSurgery",
                                                     "alternativeSurgery", "benefit", "type"}));
    // Dates go out as ISO-8601 text (local time), never as raw values.
    EXPECT_EQ(out["dateCreated"], "2025-01-02T09:00:00.000");
    // Markup in the content passes through unescaped.
    EXPECT_EQ(out["content"], "<p>Зөвшөөрөл</p>");
    EXPECT_THROW(ConsentFormBody::fromJson(Json::parse(R"({"risks":5})")), RecordReadError);
}

} // namespace
