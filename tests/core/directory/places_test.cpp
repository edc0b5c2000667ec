/*
 * Checks that directory records survive the trip from JSON to C++ object and back. Most tests
 * parse a literal through a record's fromJson, then look at its fields, its getters or the text
 * that toJson gives. The fixtures spell out null keys as well, because the write-back test
 * compares serialized text, where a missing or moved key shows up as a difference. Other tests
 * feed partial or wrongly typed maps to show which records tolerate them and which throw
 * RecordReadError. Tests that depend on the clock zone or the display language set it through a
 * scoped object first, so those objects must be created before the records are read or written.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/directory/location.h"
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "support/language_pref.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedLanguage;
using his::test::ScopedTimeZone;

namespace {

// Holds the keys in exactly the order that toJson writes them, in the nested parent too. Adding a
// field to the organization means adding its key here at the same position, or the text comparison
// fails.
const char* kOrganization = R"({"id":"org-2","dateCreated":"2023-05-01T08:00:00.000","creatorUserId":null,
  "dateChanged":null,"modifierUserId":null,"uuid":null,"dateVoided":null,"invalidatorUserId":null,
  "voidReason":null,"voided":false,"creatorUser":null,"modifierUser":null,
  "name":"Дотрын тасаг","description":"Дотрын өвчний тасаг","depth":2,"hasChild":false,
  "parentOrganization":{"id":"org-1","dateCreated":null,"creatorUserId":null,"dateChanged":null,
    "modifierUserId":null,"uuid":null,"dateVoided":null,"invalidatorUserId":null,"voidReason":null,
    "voided":false,"creatorUser":null,"modifierUser":null,"name":"Төв эмнэлэг","description":null,"depth":1,
    "hasChild":true,"parentOrganization":null,"parentOrganizationId":null,"imagePath":null,"availability":[],
    "type":"HOSPITAL","branchNo":null,"registerNumber":"6543210","merchantTin":null,"districtCode":null,
    "parentId":null,"email":[],"address":[],"contact":[]},
  "parentOrganizationId":1,"imagePath":"/org/2.png",
  "availability":[{"dayOfWeek":"MONDAY","startTime":"09:00","endTime":"17:00","maxAppointmentLimit":20}],
  "type":"DEPARTMENT","branchNo":"02","registerNumber":null,"merchantTin":"TIN1","districtCode":"1104",
  "parentId":"org-1","email":[{"use":"WORK","phone":"dotor@example.mn"}],
  "address":[{"ulid":null,"use":"WORK","type":null,"text":"СБД, 1-р хороо","line":null,"city":null,
    "cityCode":null,"district":null,"districtCode":null,"state":null,"stateCode":null,"khoroo":null,
    "khorooCode":null,"postalCode":null,"passportAddress":null}],
  "contact":[{"use":"WORK","phone":"70112233"}]})";

// Builds a location whose keys stand in written order, with the caller's parent placed under
// parentLocation. Passing nullptr stores a JSON null there, which ends the chain.
Json locationAt(const char* id, Json parent) {
    return Json{{"id", id}, {"dateCreated", nullptr}, {"creatorUserId", nullptr}, {"dateChanged", nullptr},
                {"modifierUserId", nullptr}, {"uuid", nullptr}, {"dateVoided", nullptr},
                {"invalidatorUserId", nullptr}, {"voidReason", nullptr}, {"voided", false},
                {"name", std::string("Өрөө ") + id}, {"status", "ACTIVE"}, {"type", "ROOM"},
                {"description", nullptr}, {"depth", 1}, {"hasChild", false}, {"parentId", nullptr},
                {"parentLocation", parent}, {"baseType", "OUTPATIENT"}, {"organizationId", nullptr},
                {"organization", nullptr}, {"displayName", nullptr}};
}

TEST(Places, FixturesWriteBackKeyForKeyInOrder) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    ScopedLanguage lang("en");
    // Three levels deep, so the reader has to recurse past the direct parent: "3" sits in "2",
    // which sits in "1".
    Json location = locationAt("3", locationAt("2", locationAt("1", nullptr)));
    // The milliseconds and the Z are needed here, since the written text must match this one
    // character for character. The zone set above is not UTC, so a conversion to local time would
    // change the text.
    location["dateCreated"] = "2024-01-01T00:00:00.000Z";
    location["organization"] = Json::parse(kOrganization);
    const Json city = Json::parse(R"({"id":"11","dateCreated":null,"creatorUserId":null,"dateChanged":null,
      "modifierUserId":null,"uuid":null,"dateVoided":null,"invalidatorUserId":null,"voidReason":null,
      "voided":false,"name":"Улаанбаатар","code":"11"})");
    // Input and output are kept side by side and compared by dump(), which is sensitive to key
    // order and to the form of numbers. The name only labels a failure.
    const struct {
        const char* name;
        Json in;
        Json out;
    } cases[] = {
        {"Organization", Json::parse(kOrganization), Organization::fromJson(Json::parse(kOrganization)).toJson()},
        {"Location", location, Location::fromJson(location).toJson()},
        {"City", city, City::fromJson(city).toJson()},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out.dump(), c.in.dump()) << c.name;

    const auto loc = Location::fromJson(location);
    // An ASSERT rather than an EXPECT, because the next line dereferences both levels and must not
    // run when one is missing.
    ASSERT_TRUE(loc.parentLocation && (*loc.parentLocation)->parentLocation);
    EXPECT_EQ((*(*loc.parentLocation)->parentLocation)->id, "1");
    EXPECT_TRUE(loc.dateCreated->isUtc());
}

TEST(Places, OrganizationGettersAndTypes) {
    const auto org = Organization::fromJson(Json::parse(kOrganization));
    EXPECT_EQ(org.getEmail(), "dotor@example.mn");
    EXPECT_EQ(org.getPhoneNumber(), "70112233");
    EXPECT_EQ(org.getAddress(), "СБД, 1-р хороо");
    // An organization can be read from an empty map. Its missing email and contact lists make the
    // getters return empty text instead of failing.
    const auto empty = Organization::fromJson(Json::object());
    EXPECT_EQ(empty.getEmail(), "");
    EXPECT_EQ(empty.getPhoneNumber(), "");
    // The fixture gives this id as the number 1; the same digit as text is refused rather than
    // converted.
    EXPECT_THROW(Organization::fromJson(Json::parse(R"({"parentOrganizationId":"1"})")), RecordReadError);
}

TEST(Places, BaseKeyReadersPerRecord) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // A location drops dates it cannot use, whether unreadable text or a number, and still reads.
    // The next line gives the same unreadable text to an insurance agency, which throws instead.
    EXPECT_FALSE(Location::fromJson(Json::parse(R"({"id":"l","dateCreated":"not a date","dateVoided":5})")).dateCreated);
    EXPECT_THROW(InsuranceAgency::fromJson(Json::parse(R"({"id":"i","dateCreated":"not a date"})")), RecordReadError);
    EXPECT_THROW(Location::fromJson(Json::parse(R"({"name":"x"})")), RecordReadError);
    EXPECT_THROW(Specialty::fromJson(Json::parse(R"({"name":"x"})")), RecordReadError);
    // A city accepts a missing id and keeps it as empty text, while the two records above refuse
    // the same map.
    EXPECT_EQ(City::fromJson(Json::parse(R"({"name":"x"})")).id, "");
    // Joined users are not read by a location and not written.
    const auto lj = Location::fromJson(Json::parse(R"({"id":"l","creatorUser":{"id":"u"}})")).toJson();
    EXPECT_FALSE(lj.contains("creatorUser"));

    // The input carries a uuid and voided true, yet the output has null and false: a specialty
    // does not take these two from the map, though it still writes the full set of base keys.
    const auto sj = Specialty::fromJson(Json::parse(
        R"({"id":"s1","name":"Зүрх судас","description":"Кардиологи","uuid":"ignored","voided":true})")).toJson();
    EXPECT_EQ(sj.dump(), R"({"id":"s1","dateCreated":null,"creatorUserId":null,"dateChanged":null,)"
                         R"("modifierUserId":null,"uuid":null,"dateVoided":null,"invalidatorUserId":null,)"
                         R"("voidReason":null,"voided":false,"name":"Зүрх судас","description":"Кардиологи"})");
}

// Mixes cases on purpose: practitionerId is a number here but text inside the nested records, and
// the second role has no role name.
const char* kPractitioner = R"({"id":"pr-5","practitionerId":17,"code":"D-017",
  "name":[{"firstName":"Ариунаа","lastName":"Болд"}],"firstName":"Ариунаа","lastName":"Болд",
  "practitionerRole":[{"id":"r1","role":"Doctor"},{"id":"r2"}],
  "services":[{"id":"s1","code":"C01","name":"Үзлэг","price":15000.0,"baseType":"OUTPATIENT"}],
  "qualifications":[{"id":"q1","practitionerId":"17","dateStart":"2010-09-01T00:00:00Z","endTime":null}],
  "availability":[{"dayOfWeek":"FRIDAY","startTime":"09:00","endTime":"13:00","maxAppointmentLimit":8}],
  "specialities":[{"id":"sp1","name":"Дотор"},{"id":"sp2","name":"Зүрх"}],
  "organizationId":"org-2","organization":{"id":"org-2","name":"Дотрын тасаг"},
  "locationPractitioners":[{"id":"lp1","practitionerId":"17","locationId":"l-9","location":{"id":"l-9"}}]})";

TEST(Practitioner, ReadsAndWritesTheStaffRecord) {
    ScopedLanguage lang("mn");
    const auto p = Practitioner::fromJson(Json::parse(kPractitioner));
    EXPECT_EQ(p.practitionerId, "17");
    // The role without a name still takes its place in the join as empty text, which leaves the
    // separator at the end: "Doctor" + ", " + "".
    EXPECT_EQ(p.getPractitionerRoleNames(), "Doctor, ");
    EXPECT_EQ(p.getSpecialityNames(), "Дотор, Зүрх");
    EXPECT_TRUE(p.qualifications[0].dateStart->isUtc());
    const auto j = p.toJson();
    // Collects the keys that follow lastName, so the order is checked from "code" onward. The flag
    // is set on lastName itself, which therefore stays out of the list.
    std::vector<std::string> tail;
    bool after = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "lastName") after = true;
        else if (after) tail.push_back(it.key());
    }
    EXPECT_EQ(tail, (std::vector<std::string>{"code", "practitionerId", "practitionerRole", "services",
                                              "qualifications", "appointments", "availability",
                                              "nationalityId", "specialities", "organizationId",
                                              "organization", "full", "signatureImage",
                                              "locationPractitioners"}));
    // Computed on writing, as the input has no "full" key. With the language set to "mn" the last
    // name comes first, then a line break and the organization's name.
    EXPECT_EQ(j["full"], "Болд Ариунаа\nДотрын тасаг");
    EXPECT_TRUE(j["appointments"].is_null());
    EXPECT_EQ(j["services"][0]["price"], 15000.0);
    EXPECT_EQ(j["locationPractitioners"][0]["location"]["id"], "l-9");
    EXPECT_FALSE(j["locationPractitioners"][0].contains("creatorUser"));
    EXPECT_EQ(j["practitionerRole"][1]["role"], nullptr);
    EXPECT_EQ(p.practitionerRole[0].toString(), "name: Doctor,");
}

TEST(Practitioner, MissingListsAndOrganization) {
    ScopedLanguage lang("en");
    const auto p = Practitioner::fromJson(Json::parse(R"({"firstName":"Ану","lastName":"Бат"})"));
    EXPECT_FALSE(p.practitionerId);
    // These five lists read as empty when their key is missing, but locationPractitioners stays
    // unset. The difference is visible on writing: an empty list gives [] and the unset one gives
    // null.
    EXPECT_TRUE(p.practitionerRole.empty() && p.services.empty() && p.qualifications.empty() &&
                p.availability.empty() && p.specialities.empty());
    EXPECT_FALSE(p.locationPractitioners);
    const auto j = p.toJson();
    EXPECT_TRUE(j["locationPractitioners"].is_null());
    EXPECT_EQ(j["practitionerRole"], Json::array());
    // In English the first name leads. The line break is written even when there is no
    // organization to follow it.
    EXPECT_EQ(j["full"], "Ану Бат\n");
    EXPECT_EQ(p.getPractitionerRoleNames(), "");
    EXPECT_THROW(Practitioner::fromJson(Json::parse(R"({"services":{}})")), RecordReadError);
    // A number is refused for code, although practitionerId accepts one and turns it into text.
    EXPECT_THROW(Practitioner::fromJson(Json::parse(R"({"code":5})")), RecordReadError);
    EXPECT_EQ(toString(EMRPractitionerRole::nursing), "EMRPractitionerRole.nursing");
}

} // namespace
