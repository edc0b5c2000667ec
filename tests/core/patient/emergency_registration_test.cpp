// The registration body of the emergency department's quick registration.
#include <gtest/gtest.h>

#include "core/patient/patient_bodies.h"

using namespace his;

namespace {

// Checks the JSON body built by emergencyRegistration(), first from filled values and then from
// none. The builder sets the emergency flag itself, copies the given values and leaves the
// remaining keys present as empty lists, null or false.
TEST(EmergencyRegistration, IsBuiltFromTheNamedValuesWithEmptyLists) {
    PersonName name;
    name.firstName = "Bat";
    name.lastName = "Dorj";
    PersonContact phone;
    phone.use = "PHONE";
    phone.phone = "";
    CreateBodyPatient::Emergency values;
    values.nationalityId = "УБ99010112";
    values.isForeign = true;
    values.gender = "MALE";
    values.estimatedAge = 34;
    values.birthDate = "1990-01-01T00:00:00.000";
    values.name.push_back(name);
    values.contact.push_back(phone);
    const Json j = CreateBodyPatient::emergencyRegistration(values).toJson();

    // Keys keep their insertion order; a sorted object would begin with "address".
    EXPECT_EQ(j.begin().key(), "requestType");
    EXPECT_EQ(j["requestType"], "patientCreate");
    EXPECT_EQ(j["nationalityId"], "УБ99010112");
    EXPECT_EQ(j["isForeign"], true);
    EXPECT_EQ(j["isEmergency"], true);
    EXPECT_EQ(j["gender"], "MALE");
    EXPECT_EQ(j["estimatedAge"], 34);
    EXPECT_EQ(j["birthDate"], "1990-01-01T00:00:00.000");
    // A name part that was never set is written as null, not left out.
    EXPECT_EQ(j["name"], Json::parse(R"([{"firstName":"Bat","familyName":null,"lastName":"Dorj"}])"));
    EXPECT_EQ(j["contact"], Json::parse(R"([{"use":"PHONE","phone":""}])"));
    for (const char* list : {"address", "email", "emergencyContact"}) EXPECT_EQ(j[list], Json::array()) << list;
    EXPECT_TRUE(j["familyMembers"].is_null());
    EXPECT_TRUE(j["civilId"].is_null());
    EXPECT_EQ(j["isHur"], false);
    // Same number of keys as a default body, so values left unset do not shrink it.
    EXPECT_EQ(j.size(), CreateBodyPatient().toJson().size());
}

TEST(EmergencyRegistration, DefaultsToAnEmergencyOfNoKnownAge) {
    const Json j = CreateBodyPatient::emergencyRegistration({}).toJson();
    EXPECT_EQ(j["isEmergency"], true);
    EXPECT_EQ(j["isForeign"], false);
    // An age not given becomes the number 0, whereas a missing birth date stays null.
    EXPECT_EQ(j["estimatedAge"], 0);
    EXPECT_TRUE(j["birthDate"].is_null());
    EXPECT_EQ(j["name"], Json::array());
    EXPECT_EQ(j["contact"], Json::array());
}

} // namespace
