/*
 * Reads person records from JSON and checks what they give back: the written JSON, the names
 * derived for a language, the dates and the defaults. Person::fromJson either fills a record or
 * throws an error naming the key at fault, and toJson adds the derived values to the stored ones.
 * Names depend on the current language and dates on the local time zone, so the tests concerned
 * pin these with scoped objects before they read anything. The last test covers the conversion of
 * an address to its other form.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/directory/person.h"
#include "core/directory/registry_records.h"
#include "support/language_pref.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedLanguage;
using his::test::ScopedTimeZone;

namespace {

// A person as the server sends it, in the order the writer gives it back.
const char* kPersonFixture = R"({
  "id": "p-1001", "dateCreated": "2024-03-04T09:15:00.000", "creatorUserId": "u-1",
  "dateChanged": "2024-03-05T10:00:00.250", "modifierUserId": "u-2", "uuid": "9f0c",
  "dateRetired": null, "invalidatorUserId": null, "retireReason": null, "retired": false,
  "identifier": [{"identifier": "УБ90010112", "preferred": true}],
  "name": [{"firstName": "Батболд", "familyName": "Боржигин", "lastName": "Дорж"}],
  "address": [{"ulid": "a1", "use": "HOME", "type": "PHYSICAL", "text": "12-34", "line": "Энхтайвны өргөн чөлөө",
               "city": "Улаанбаатар", "cityCode": "11", "district": "Сүхбаатар", "districtCode": "1104",
               "state": "", "stateCode": null, "khoroo": "1-р хороо", "khorooCode": "110401",
               "postalCode": "14200", "passportAddress": null}],
  "email": [{"use": "Personal", "email": "bat@example.mn"}],
  "contact": [{"use": "Гар утас", "phone": "99112233"}],
  "emergencyContact": [{"commitee": false, "getResult": true, "decisionMaker": true, "fullName": "Д. Сараа",
                        "relationship": "эхнэр", "phone": "88112233"}],
  "gender": "MALE", "birthdate": "1990-01-01T00:00:00.000", "imagePath": "/img/p-1001.png",
  "fullName": "Батболд Дорж", "age": 34, "firstFirstName": "Батболд", "firstLastName": "Дорж",
  "abvName": "До. Батболд", "firstContactNumber": "99112233", "firstEmail": "bat@example.mn",
  "nameSm": "До. Батболд", "firstAddress": "Улаанбаатар, 1-р хороо, Сүхбаатар, Энхтайвны өргөн чөлөө",
  "firstName": "Батболд", "lastName": "Дорж"
})";

// Compares the dumped text, so the order of the keys counts as well as their values. Derived keys
// such as "fullName", "abvName" and "firstAddress" are in the fixture too and have to match what
// the writer puts out for them.
TEST(Person, FixtureWritesBackKeyForKeyInOrder) {
    // The fixture's dates carry no offset and are taken as local time, so the zone is fixed to
    // keep the result the same on every machine.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    ScopedLanguage lang("en");
    const Json in = Json::parse(kPersonFixture);
    EXPECT_EQ(Person::fromJson(in).toJson().dump(), in.dump());
}

TEST(Person, DerivedNamesByLanguage) {
    // The short name is expected in two forms: writtenNameSm is the "nameSm" key of the JSON,
    // nameSm the result of the method. For an ordinary entry the key has two letters of the last
    // name ("Do.") and the method has one ("D.").
    struct Case {
        const char* name;
        const char* json;
        const char* language;
        const char* fullName, *abvName, *writtenNameSm, *nameSm;
    };
    // Only "mn" puts the last name first; "de" and an unset language behave like "en". With an
    // empty name list the record's own names are used. An entry that is not an object, such as 7,
    // still counts as the first entry, so the full name is empty although the record has a first
    // name of its own. With a one-letter last name, "abvName" is the full name while the written
    // short name is still abbreviated.
    const Case cases[] = {
        {"entry en", R"({"name":[{"firstName":"Батболд","lastName":"Дорж"}]})", "en", "Батболд Дорж",
         "До. Батболд", "До. Батболд", "Д. Батболд"},
        {"entry mn", R"({"name":[{"firstName":"Батболд","lastName":"Дорж"}]})", "mn", "Дорж Батболд",
         "До. Батболд", "До. Батболд", "Д. Батболд"},
        {"other language", R"({"name":[{"firstName":"Bat","lastName":"Dorj"}]})", "de", "Bat Dorj",
         "Do. Bat", "Do. Bat", "D. Bat"},
        {"no language set", R"({"name":[{"firstName":"Bat","lastName":"Dorj"}]})", "", "Bat Dorj",
         "Do. Bat", "Do. Bat", "D. Bat"},
        {"own names", R"({"name":[],"firstName":"Сараа","lastName":"Бат"})", "mn", "Бат Сараа",
         "Бат Сараа", "Бат Сараа", "Б. Сараа"},
        {"stored full name", R"({"fullName":"Сараа Б."})", "en", "Сараа Б.", "Сараа Б.", "Сараа Б.", ". "},
        {"nothing", R"({})", "en", "", "", "", ". "},
        {"two letters", R"({"name":[{"firstName":"Болд","lastName":"Бо"}],"lastName":"Бо"})", "en",
         "Болд Бо", "Бо. Болд", "Бо. Болд", "Б. Болд"},
        {"one letter", R"({"name":[{"firstName":"Болд","lastName":"Б"}],"lastName":"Б"})", "en", "Болд Б",
         "Болд Б", "Б. Болд", "Б. Болд"},
        {"no own last name", R"({"name":[{"firstName":"Болд","lastName":"Баяр"}]})", "en", "Болд Баяр",
         "Ба. Болд", "Ба. Болд", "Б. Болд"},
        {"empty entry", R"({"name":[7],"firstName":"Болд"})", "en", "", "", ". ", ". Болд"},
    };
    for (const auto& c : cases) {
        // Set anew for each case and before the record is read, and undone at the end of the pass,
        // so no case inherits the language of the one before.
        ScopedLanguage lang(c.language);
        const auto p = Person::fromJson(Json::parse(c.json));
        const auto j = p.toJson();
        // The method and the written key must agree on the full name; only the short name differs
        // between the two.
        EXPECT_EQ(p.fullName(), c.fullName) << c.name;
        EXPECT_EQ(j["fullName"], c.fullName) << c.name;
        EXPECT_EQ(j["abvName"], c.abvName) << c.name;
        EXPECT_EQ(j["nameSm"], c.writtenNameSm) << c.name;
        EXPECT_EQ(p.nameSm(), c.nameSm) << c.name;
    }
}

TEST(Person, FirstEntriesAndDefaults) {
    ScopedLanguage lang("en");
    const auto p = Person::fromJson(Json::parse(
        R"({"name":[],"address":[{"city":"Дархан","state":"","khoroo":"5-р баг"}],"age":"42"})"));
    const auto j = p.toJson();
    // An empty name list gives empty strings, whereas an entry that lacks a first name gives null,
    // as the last check of this test shows.
    EXPECT_EQ(j["firstFirstName"], "");
    EXPECT_EQ(j["firstLastName"], "");
    // Empty and absent parts are skipped together with their comma: of state, city, khoroo and the
    // rest only two are filled here, so two are joined.
    EXPECT_EQ(j["firstAddress"], "Дархан, 5-р баг");
    EXPECT_EQ(j["firstContactNumber"], "");
    EXPECT_EQ(j["firstEmail"], "");
    EXPECT_EQ(j["identifier"], Json::array());
    EXPECT_EQ(p.age, 42);
    // The age is read from the number 42 as well as from the string "42". Text that is no number,
    // or a fraction such as 4.5, leaves it unset without an error, unlike the mistyped fields
    // tested further down.
    EXPECT_EQ(Person::fromJson(Json::parse(R"({"age":42})")).age, 42);
    EXPECT_FALSE(Person::fromJson(Json::parse(R"({"age":"forty"})")).age);
    EXPECT_FALSE(Person::fromJson(Json::parse(R"({"age":4.5})")).age);
    // An entry without a first name leaves no value.
    EXPECT_TRUE(Person::fromJson(Json::parse(R"({"name":[{"lastName":"Дорж"}]})")).toJson()["firstFirstName"].is_null());
}

TEST(Person, PlainBirthDateIsLocalMidnight) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    ScopedLanguage lang("en");
    const auto p = Person::fromJson(Json::parse(R"({"birthdate":"1990-05-17"})"));
    ASSERT_TRUE(p.birthdate);
    // A date without an offset is local midnight and is written back without "Z". Treating it as
    // UTC would shift the birthday for zones away from it.
    EXPECT_FALSE(p.birthdate->isUtc());
    EXPECT_EQ(p.toJson()["birthdate"], "1990-05-17T00:00:00.000");
    // The same moment given with "Z" stays UTC through reading and writing; it is not converted to
    // the local zone.
    const auto z = Person::fromJson(Json::parse(R"({"birthdate":"1990-05-17T00:00:00Z"})"));
    EXPECT_EQ(z.toJson()["birthdate"], "1990-05-17T00:00:00.000Z");
}

TEST(Person, MistypedFieldsFailNamingTheKey) {
    // The error names the field of the record even when a single element is at fault: [1] under
    // "identifier" is reported as "identifier". A name given as plain text fails, while a list
    // with a non-object in it reads, as the "empty entry" case above shows.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"identifier":{}})", "identifier"},   {R"({"identifier":[1]})", "identifier"},
        {R"({"address":["x"]})", "address"},      {R"({"email":[null]})", "email"},
        {R"({"contact":"99"})", "contact"},       {R"({"name":"Bat"})", "name"},
        {R"({"emergencyContact":{}})", "emergencyContact"},
        {R"({"birthdate":"yesterday"})", "birthdate"}, {R"({"gender":1})", "gender"},
        {R"({"fullName":false})", "fullName"},
    };
    for (const auto& [json, key] : cases) {
        try {
            Person::fromJson(Json::parse(json));
            // Reached only when the read did not throw, so a bad record that is accepted fails the
            // test instead of passing unnoticed.
            ADD_FAILURE() << json;
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.key(), key) << json;
        }
    }
    // Non-object emergency contacts read as empty contacts.
    const auto p = Person::fromJson(Json::parse(R"({"emergencyContact":[3,{"phone":"1"}]})"));
    // The 3 is kept as an empty contact rather than dropped, so the contact after it stays at
    // index 1.
    ASSERT_EQ(p.emergencyContact.size(), 2u);
    EXPECT_FALSE(p.emergencyContact[0].phone);
}

TEST(PersonAddress, ToModelBig) {
    const auto a = PersonAddress::fromJson(Json::parse(
        R"({"use":"HOME","state":"Монгол","city":"Улаанбаатар","district":"Баянзүрх","khoroo":"3","text":"45-6","line":"x"})"));
    // The field names change in the conversion: the type comes from "use", the country from
    // "state" and the apartment from "text".
    const auto big = a.toModelBig();
    EXPECT_EQ(big.type, "HOME");
    EXPECT_EQ(big.country, "Монгол");
    EXPECT_EQ(big.aimagCity, "Улаанбаатар");
    EXPECT_EQ(big.soumDistrict, "Баянзүрх");
    EXPECT_EQ(big.bagKhoroo, "3");
    EXPECT_EQ(big.apartment, "45-6");
}

} // namespace
